#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Taking options out of a command line, for the programs that share option names (the application and
// the command-line tool).
namespace CommandLineOptions
{
    // "NAME VALUE" or "NAME=VALUE" at index: removes it and gives the value (empty when NAME is the
    // last argument); nothing, and no change, when the argument there is another one.
    std::optional<juce::String> takeValue (juce::StringArray& arguments, int index, const juce::String& name);

    // Every "NAME VALUE" / "NAME=VALUE" in the arguments, removed; the value of the last one, or nothing.
    // seenTwice tells whether it was given more than once.
    std::optional<juce::String> takeLast (juce::StringArray& arguments, const juce::String& name, bool& seenTwice);

    // Removes every NAME; whether there was one.
    bool takeFlag (juce::StringArray& arguments, const juce::String& name);

    // A listening endpoint "[ADDR:]PORT": the port 1..65535 and, when given, the IPv4 address (else
    // the address stays as it was). Returns why the text is not one, or an empty text.
    juce::String parseEndpoint (const juce::String& text, juce::String& address, int& port);
}
