#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The installation's two pairing secrets: one pairs a browser for full control, the other for viewing
// only. Each is 128 random bits written as 32 hexadecimal digits, kept in the settings file; a phone
// paired with a secret keeps it in a cookie, so renewing the secrets unpairs every browser.
struct PairingSecrets
{
    juce::String control;
    juce::String view;

    static constexpr int hexDigits = 32;

    // Two fresh secrets from the system's random source.
    static PairingSecrets make();

    // The secrets the settings hold; fresh ones, stored at once, where they are missing or malformed.
    // Message thread.
    static PairingSecrets fromSettings (juce::ApplicationProperties&);

    // Fresh secrets, stored at once. Message thread.
    static PairingSecrets renew (juce::ApplicationProperties&);

    // Whether a text is a secret as make() writes it.
    static bool isWellFormed (const juce::String&);
};
