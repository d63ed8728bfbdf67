#pragma once

#include <juce_core/juce_core.h>

// The values that several command-line options share (--osc and --web take an endpoint); the options
// themselves are read by one table for both programs (startup/CommandLine).
namespace CommandLineOptions
{
    // A listening endpoint "[ADDR:]PORT": the port 1..65535 and, when given, the IPv4 address (else
    // the address stays as it was). Returns why the text is not one, or an empty text.
    juce::String parseEndpoint (const juce::String& text, juce::String& address, int& port);
}
