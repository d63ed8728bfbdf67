#include "files/Settings.h"

#include "files/FileWriting.h"
#include "files/SettingsFileCheck.h"
#include "model/OutsideText.h"

#include <iostream>

namespace Settings
{
    const char* const oscKey = "Osc";
    const char* const webKey = "Web";
    const char* const webSecretKey = "WebSecret";
    const char* const webViewSecretKey = "WebViewSecret";
    const char* const scaleKey = "Scale";

    namespace
    {
        juce::String macKey (int slot)  { return "Mac" + juce::String (slot); }
        juce::String lockKey (int slot) { return "Lock" + juce::String (slot); }
        const juce::String notPresent ("not present");
        const Failure noSettingsFile { "no settings file is open" };

        // What a saved file holds: these keys only, each with a value of at most longestValue printable
        // ASCII characters, which is all the application writes itself. A key it does not know, or a
        // value it could not have written, is dropped, so what it writes is always within what its
        // own check reads back at the next start (the framework writes a character as up to six bytes,
        // "&quot;").
        constexpr int longestValue = 48;
        constexpr size_t keptKeyCount = 2 * rackSlotCount + 5;
        static_assert (100 + keptKeyCount * (40 + 6 * longestValue) <= SettingsFileCheck::largestFile);

        bool isKeptKey (const juce::String& key)
        {
            for (int n = 0; n < rackSlotCount; ++n)
                if (key == macKey (n) || key == lockKey (n))
                    return true;

            return key == scaleKey || key == oscKey || key == webKey || key == webSecretKey || key == webViewSecretKey;
        }

        bool isKeptValue (const juce::String& value)
        {
            for (const auto c : value)
                if (c < 0x20 || c > 0x7e)
                    return false;

            return value.length() <= longestValue;
        }

        // A text in the form a rack's MAC address is shown in ("00:1a:2b:3c:4d:5e"): the only texts that
        // can tick a rack at the next start.
        bool isMacText (const juce::String& text)
        {
            if (text.length() != 17)
                return false;

            for (int i = 0; i < 17; ++i)
                if (i % 3 == 2 ? text[i] != ':' : ! juce::String ("0123456789abcdef").containsChar (text[i]))
                    return false;

            return true;
        }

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
            // A copy that fails leaves the defaults, as when there was none.
            if (target != earlier && target.deleteFile() && earlier.loadFileAsData (bytes))
                (void) FileWriting::replaceContent (target, bytes);
        }

        // A settings file that the framework must not read (see SettingsFileCheck) is moved aside as
        // ".damaged", replacing an earlier one, and said so on stderr. False when it could not be moved
        // and is still in place.
        bool setAsideIfDamaged (const juce::File& file)
        {
            if (! file.existsAsFile())
                return true;

            // Reading one byte more than the largest file is enough to refuse a larger one.
            juce::MemoryBlock bytes;
            juce::FileInputStream in (file);

            if (in.openedOk())
                in.readIntoMemoryBlock (bytes, (ssize_t) SettingsFileCheck::largestFile + 1);

            if (SettingsFileCheck::isReadable ({ static_cast<const char*> (bytes.getData()), bytes.getSize() }))
                return true;

            const auto aside = file.getSiblingFile (file.getFileName() + ".damaged");
            const bool moved = Platform::moveFileOver (file, aside).ok();

            std::cerr << "Tarn2260ZARapp: the settings file " << file.getFullPathName() << " could not be read; "
                      << (moved ? "it is kept as " + aside.getFileName() : juce::String ("it could not be moved aside"))
                      << ", and the defaults are used" << std::endl;
            return moved;
        }

        // Saved in the framework's XML layout rather than by the framework: its writer does not
        // notice a short write (full disk) and would then move a truncated file over the good one.
        Outcome<> save (juce::PropertiesFile& user)
        {
            const auto& all = user.getAllProperties();

            for (int i = all.size(); --i >= 0;)
                if (const auto key = all.getAllKeys()[i]; ! isKeptKey (key) || ! isKeptValue (all.getAllValues()[i]))
                    user.removeValue (key);

            const auto file = user.getFile();
            const auto xml = user.createXml ("PROPERTIES")->toString();
            const auto xmlBytes = OutsideText::bytesOf (xml);
            // Nothing is left for the framework to save later, not even after a failure.
            user.setNeedsToBeSaved (false);

            if (const auto made = file.getParentDirectory().createDirectory(); made.failed())
                return Failure { made.getErrorMessage() };

            return FileWriting::replaceContent (file, juce::MemoryBlock (xmlBytes.data(), xmlBytes.size()));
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

        // Without storage parameters the settings object has no file: reading gives the defaults and
        // writing saves nothing, so a damaged file that could not be moved aside is never read.
        if (setAsideIfDamaged (optionsFor (dataFolder).getDefaultFile()))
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
            model.user().restoreLock (n, user->getValue (lockKey (n), "0")[0] == '1' ? 1 : 0);
        }
    }

    Outcome<> write (juce::ApplicationProperties& settings, const RackModel& model)
    {
        auto* user = settings.getUserSettings();

        if (user == nullptr)
            return noSettingsFile;

        const auto macs = macTexts (model);

        for (int n = 0; n < rackSlotCount; ++n)
        {
            user->setValue (macKey (n), macs[n]);
            user->setValue (lockKey (n), (int) model.rack (n).values[Param::unitLock]);
        }

        return save (*user);
    }

    juce::StringArray macTexts (const RackModel& model)
    {
        juce::StringArray texts;

        for (int n = 0; n < rackSlotCount; ++n)
            texts.add (model.discoveryIndex (n) != -1 ? model.rack (n).macAddress : juce::String());

        // A remembered rack that holds no slot in this run keeps its own key where that slot is free,
        // else takes the first free one.
        juce::StringArray displaced;

        for (int n = 0; n < rackSlotCount; ++n)
        {
            const auto& mac = model.savedMacAddress (n);

            if (! isMacText (mac) || texts.contains (mac) || displaced.contains (mac))
                continue;

            if (texts[n].isEmpty())
                texts.set (n, mac);
            else
                displaced.add (mac);
        }

        for (int n = 0; n < rackSlotCount; ++n)
        {
            if (texts[n].isNotEmpty())
                continue;

            texts.set (n, displaced.isEmpty() ? notPresent : displaced[0]);
            displaced.remove (0);
        }

        return texts;
    }

    juce::String readText (juce::ApplicationProperties& settings, const juce::String& key)
    {
        auto* user = settings.getUserSettings();
        return user != nullptr ? user->getValue (key) : juce::String();
    }

    Outcome<> writeText (juce::ApplicationProperties& settings, const juce::String& key, const juce::String& text)
    {
        auto* user = settings.getUserSettings();

        if (user == nullptr)
            return noSettingsFile;

        user->setValue (key, text);
        return save (*user);
    }
}
