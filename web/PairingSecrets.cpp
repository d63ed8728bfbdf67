/*
 * Makes, checks, loads and stores the two pairing secrets. fromSettings takes the stored pair when
 * both are well formed and differ. Otherwise it falls back to renew, which makes a fresh pair and
 * writes it to the settings at once.
 */
#include "web/PairingSecrets.h"

#include "files/Settings.h"

#include <random>

namespace
{
    juce::String randomHex()
    {
        // std::random_device reads the system's cryptographic source (getrandom on Linux, rand_s on
        // Windows).
        std::random_device source;
        juce::String text;

        // 32 digits take four draws. Each 32-bit draw is padded with leading zeros to eight hex
        // digits, so every secret has exactly 32 digits.
        for (int i = 0; i < PairingSecrets::hexDigits / 8; ++i)
            text << juce::String::toHexString ((int) source()).paddedLeft ('0', 8);

        return text;
    }

    void store (juce::ApplicationProperties& settings, const PairingSecrets& secrets)
    {
        Settings::writeText (settings, Settings::webSecretKey, secrets.control).logIfFailed ("the pairing secret could not be saved");
        Settings::writeText (settings, Settings::webViewSecretKey, secrets.view).logIfFailed ("the view-only pairing secret could not be saved");
    }
}

PairingSecrets PairingSecrets::make()
{
    return { randomHex(), randomHex() };
}

bool PairingSecrets::isWellFormed (const juce::String& text)
{
    return text.length() == hexDigits && text.containsOnly ("0123456789abcdef");
}

PairingSecrets PairingSecrets::fromSettings (juce::ApplicationProperties& settings)
{
    if (auto* user = settings.getUserSettings())
    {
        const PairingSecrets stored { user->getValue (Settings::webSecretKey), user->getValue (Settings::webViewSecretKey) };

        // Equal secrets would let the view link grant control, since the control secret is matched
        // first, so such a pair is renewed too.
        if (isWellFormed (stored.control) && isWellFormed (stored.view) && stored.control != stored.view)
            return stored;
    }

    return renew (settings);
}

PairingSecrets PairingSecrets::renew (juce::ApplicationProperties& settings)
{
    auto secrets = make();
    store (settings, secrets);
    return secrets;
}
