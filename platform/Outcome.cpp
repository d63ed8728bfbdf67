/*
 * Writes one prefixed failure line to stderr, flushed at once by std::endl.
 */
#include "platform/Outcome.h"

#include <iostream>

void logFailure (const juce::String& what, const juce::String& reason)
{
    std::cerr << "Tarn2260ZARapp: " << what << ": " << reason << std::endl;
}
