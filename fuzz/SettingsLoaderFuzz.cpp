// The settings loader on any bytes: the check decides which files reach the framework's reader, and
// every file it lets through is read by the framework, completely and without harm, in the
// application's own way (Settings::setUp and read on a real file); what it reads is within the ranges
// of the commands that carry it, and the file the application then writes passes the check again.

#include "files/Settings.h"
#include "files/SettingsFileCheck.h"

#include "CommandRange.h"
#include "Require.h"

namespace
{
    // A folder of this process, in memory where the system has such a place, so that a file costs no
    // disk write; removed when the run ends.
    struct DataFolder
    {
        DataFolder() { folder.createDirectory(); }
        ~DataFolder() { folder.deleteRecursively(); }

        const juce::File folder = (juce::File ("/dev/shm").isDirectory() ? juce::File ("/dev/shm")
                                                                          : juce::File::getSpecialLocation (juce::File::tempDirectory))
                                      .getNonexistentChildFile ("tarn-settings-fuzz", {}, false);
    };

    const juce::File& dataFolder()
    {
        static const DataFolder data;
        return data.folder;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (! SettingsFileCheck::isReadable ({ reinterpret_cast<const char*> (data), size }))
        return 0;

    const auto file = Settings::optionsFor (dataFolder()).getDefaultFile();
    require (file.replaceWithData (data, size), "the file is written");

    RackModel model;
    juce::ApplicationProperties settings;
    Settings::setUp (settings, dataFolder(), dataFolder().getChildFile ("none"));
    Settings::read (settings, model);

    auto* user = settings.getUserSettings();
    require (user != nullptr && user->isValidFile(), "the framework reads every file the check lets through");
    require (! file.getSiblingFile (file.getFileName() + ".damaged").exists(), "nothing is set aside");
    requireCommandsInRange (model);

    juce::MemoryBlock written;
    require (Settings::write (settings, model) && file.loadFileAsData (written), "the settings are written");
    require (SettingsFileCheck::isReadable ({ static_cast<const char*> (written.getData()), written.getSize() }),
             "what the application writes, its check reads back");

    settings.closeFiles();
    file.deleteFile();
    return 0;
}
