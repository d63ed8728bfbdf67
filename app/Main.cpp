#include "app/ZAR_DEVApplication.h"

START_JUCE_APPLICATION (ZAR_DEVApplication)
