#include "app/TarnApplication.h"

START_JUCE_APPLICATION (TarnApplication)
