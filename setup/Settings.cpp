#include "setup/Settings.h"

#include "setup/FileWriting.h"

namespace Settings
{
    const char* const oscKey = "Osc";

    namespace
    {
        juce::String macKey (int slot)  { return "Mac" + juce::String (slot); }
        juce::String lockKey (int slot) { return "Lock" + juce::String (slot); }

        // Copies the settings file from the second folder when the data folder has none.
        void copyFromSecondFolder (const juce::File& dataFolder, const juce::File& secondFolder)
        {
            const auto target = optionsFor (dataFolder).getDefaultFile();
            const auto earlier = optionsFor (secondFolder).getDefaultFile();

            if (target.existsAsFile() || ! earlier.existsAsFile())
                return;

            if (! dataFolder.isDirectory())
                dataFolder.createDirectory();

            juce::MemoryBlock bytes;

            // Whatever stands at the target path (say, an empty folder) must go first; the copy is
            // written through a temporary file so that a failure leaves no half file behind.
            if (target != earlier && target.deleteFile() && earlier.loadFileAsData (bytes))
                FileWriting::replaceContent (target, bytes);
        }
    }

    juce::PropertiesFile::Options optionsFor (const juce::File& dataFolder)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Tarn2260ZARapp";
        options.filenameSuffix = ".settings";
        options.folderName = dataFolder.getFullPathName();
        options.osxLibrarySubFolder = "Application Support";
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        options.doNotSave = false;
        options.millisecondsBeforeSaving = 3000;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return options;
    }

    void setUp (juce::ApplicationProperties& settings, const juce::File& dataFolder, const juce::File& secondFolder)
    {
        copyFromSecondFolder (dataFolder, secondFolder);
        settings.setStorageParameters (optionsFor (dataFolder));
    }

    void read (juce::ApplicationProperties& settings, RackModel& model)
    {
        auto* user = settings.getUserSettings();

        if (user == nullptr)
            return;

        for (int n = 0; n < rackSlotCount; ++n)
        {
            model.user().rememberMac (n, user->getValue (macKey (n)));
            model.user().restoreLock (n, (int) user->getValue (lockKey (n), "0")[0] - '0');
        }
    }

    bool write (juce::ApplicationProperties& settings, const RackModel& model)
    {
        auto* user = settings.getUserSettings();

        if (user == nullptr)
            return false;

        for (int n = 0; n < rackSlotCount; ++n)
        {
            user->setValue (macKey (n), model.discoveryIndex (n) == -1 ? juce::String ("not present")
                                                                       : model.rack (n).macAddress);
            user->setValue (lockKey (n), (int) model.rack (n).values[Param::unitLock]);
        }

        // Saved here in the framework's XML layout rather than by the framework: its writer does not
        // notice a short write (full disk) and would then move a truncated file over the good one.
        const auto file = user->getFile();
        const auto xml = user->createXml ("PROPERTIES")->toString();
        const bool saved = file.getParentDirectory().createDirectory().wasOk()
                        && FileWriting::replaceContent (file, juce::MemoryBlock (xml.toRawUTF8(), xml.getNumBytesAsUTF8()));

        // Nothing is left for the framework to save later, not even after a failure.
        user->setNeedsToBeSaved (false);
        return saved;
    }
}
