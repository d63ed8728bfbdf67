#pragma once

#include "model/RackModel.h"
#include "platform/Outcome.h"
#include "platform/Platform.h"

#include <juce_data_structures/juce_data_structures.h>

// The application settings: per rack slot the MAC address of the rack it held and that rack's unit
// lock, and the window scale chosen in the Setup dialog, kept in the framework's XML properties file
// "Tarn2260ZARapp.settings" in the data folder. Message thread only.
namespace Settings
{
    // The key of the remembered OSC service: "[ADDR:]PORT", or empty when it is off.
    extern const char* const oscKey;

    // The keys of the browser remote: the remembered service ("[ADDR:]PORT", empty when off) and the
    // installation's two pairing secrets (full control, view only).
    extern const char* const webKey;
    extern const char* const webSecretKey;
    extern const char* const webViewSecretKey;

    // The key of the window scale chosen in the Setup dialog (WindowScale::read and write).
    extern const char* const scaleKey;

    // The properties-file options for a settings file in the given folder.
    juce::PropertiesFile::Options optionsFor (const juce::File& dataFolder);

    // Points the settings object at the data folder. When the data folder has no settings file but
    // the second folder has one, that file is first copied into the data folder (it stays where it was).
    // A settings file that cannot be read safely (SettingsFileCheck) is then moved aside as
    // "Tarn2260ZARapp.settings.damaged", one line on stderr says so, and the defaults are used; should
    // it stay in place, the settings object is left without a file for this run.
    void setUp (juce::ApplicationProperties& settings,
                const juce::File& dataFolder = Platform::dataFolder(),
                const juce::File& secondFolder = Platform::secondDataFolder());

    // Reads keys Mac0..7 into savedMacAddress (default empty) and Lock0..7 into each slot's unitLock
    // value (1 when the text begins with "1", else 0: a lock is never sent outside its range). Sets no
    // change flag: the lock reaches a rack with the rack-wide push after it connects.
    void read (juce::ApplicationProperties& settings, RackModel& model);

    // The texts of Mac0..7: the MAC text of the rack a slot holds; for a slot without a device, a
    // remembered rack that holds no slot in this run (it was off, or not reached): its own key when
    // that slot is free, else the first free one; "not present" for the slots left. So a remembered
    // rack is forgotten only when the user unticks it (which clears its savedMacAddress) or when every
    // key is taken by other racks.
    juce::StringArray macTexts (const RackModel& model);

    // Writes Mac0..7 (macTexts) and Lock0..7 (the unitLock value), then saves the file in the
    // framework's XML layout through a temporary file, with only the keys the application writes and
    // values it could have written (anything else is dropped), so that it always reads back what it
    // wrote. Fails when the file could not be saved; it then keeps its old content. The caller closes
    // the settings object afterwards (which has nothing left to save).
    Outcome<> write (juce::ApplicationProperties& settings, const RackModel& model);

    // The text under a key; empty when the key is missing or the settings object has no file.
    juce::String readText (juce::ApplicationProperties& settings, const juce::String& key);

    // Stores one text under its key and saves the file at once, as write does, with every other key it
    // keeps as it stands.
    Outcome<> writeText (juce::ApplicationProperties& settings, const juce::String& key, const juce::String& text);
}
