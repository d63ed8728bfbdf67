#pragma once

#include <juce_core/juce_core.h>

// Where the browser remote listens: --web [ADDR:]PORT (127.0.0.1 unless an address is given).
struct WebOptions
{
    juce::String address = "127.0.0.1";
    int port = 0;   // 0: no browser remote

    // The port the Setup dialog's "Browser remote at start" uses.
    static constexpr int defaultPort = 8260;

    bool enabled() const { return port > 0; }
    juce::String endpointText() const { return address + ":" + juce::String (port); }

    struct Parsed;

    // The text of the option, "[ADDR:]PORT" (empty: no browser remote).
    static Parsed fromText (const juce::String& endpoint);

    static constexpr const char* usage = "--web [ADDR:]PORT";
};

struct WebOptions::Parsed
{
    WebOptions options;
    juce::String error;   // empty when the text was good
};
