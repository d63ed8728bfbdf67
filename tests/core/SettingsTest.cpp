/*
 * Checks how Settings keeps each rack slot's MAC text and lock value in the framework's XML
 * properties file, and how WindowScale's Scale key shares that file. Each test builds the file
 * either through Settings::write or by hand with writeSettingsXml, then reads it into a fresh
 * RackModel, so every value passes through the bytes on disk on its way back. Settings::setUp must
 * run on a juce::ApplicationProperties before any read or write; it names the data folder and a
 * second folder whose file is copied once. SettingsFileCheck decides which files reach the
 * framework's reader, and a file it refuses is moved aside as .damaged.
 */
#include "files/Settings.h"
#include "files/SettingsFileCheck.h"
#include "startup/WindowScale.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Fixed MAC texts that are compared character for character, so macB's lowercase hex letters
    // must come back exactly as written.
    const juce::String macA = "00:11:22:33:44:55";
    const juce::String macB = "0a:1b:2c:3d:4e:5f";

    // The path the framework derives from Settings::optionsFor(folder); OptionsAsListed checks
    // getDefaultFile against it, so the hand-written files below land where the reader looks.
    juce::File settingsFileIn (const juce::File& folder)
    {
        return folder.getChildFile ("Tarn2260ZARapp.settings");
    }

    // Slots 0 and 1 assigned, slot 1 locked; the others empty.
    void fillTwoRacks (RackModel& model)
    {
        // A slot counts as assigned through setDiscoveryIndex; a MAC text alone is not enough, as
        // slot 5 shows below.
        model.user().setDiscoveryIndex (0, 0);
        model.user().texts (0).macAddress = macA;
        model.user().setDiscoveryIndex (1, 1);
        model.user().texts (1).macAddress = macB;
        // The lock enters as a value reported by the rack, not as a user edit, and the write test
        // expects it stored as Lock1 "1".
        model.reports (1).applyReported (Param::unitLock, 1);
        // Slot 5 has a MAC text but no discovery index, and WrittenAtExitAndReadBackAtStart
        // expects "not present" under Mac5.
        model.user().texts (5).macAddress = "ignored: no device assigned";
    }

    void writeSettingsXml (const juce::File& file, const juce::String& values)
    {
        // The parent folder is created first, since several tests name a folder that does not
        // exist yet.
        file.getParentDirectory().createDirectory();
        // Mirrors the framework's layout: an XML declaration, CRLF line ends and a PROPERTIES
        // root; each caller's VALUE element must end in its own CRLF.
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PROPERTIES>\r\n" + values + "</PROPERTIES>\r\n");
    }

    void readInto (RackModel& model, const juce::File& folder, const juce::File& secondFolder)
    {
        // A new ApplicationProperties on each call, so nothing held by an earlier object in the
        // test can stand in for what is on disk.
        juce::ApplicationProperties settings;
        Settings::setUp (settings, folder, secondFolder);
        Settings::read (settings, model);
    }

    WindowScale::Choice scaleIn (const juce::File& folder)
    {
        // Reads the scale with the storage options alone, without Settings::setUp, so no second
        // folder is involved.
        juce::ApplicationProperties settings;
        settings.setStorageParameters (Settings::optionsFor (folder));
        return WindowScale::read (settings);
    }
}

// Pins every storage option; a change to name, suffix or folder would move the file away from the
// path settingsFileIn gives the other tests.
TEST (Settings, OptionsAsListed)
{
    TemporaryFolder temp;
    const auto options = Settings::optionsFor (temp.folder);

    EXPECT_EQ (options.applicationName, "Tarn2260ZARapp");
    EXPECT_EQ (options.filenameSuffix, ".settings");
    EXPECT_EQ (options.folderName, temp.folder.getFullPathName());
    EXPECT_EQ (options.osxLibrarySubFolder, "Application Support");
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.doNotSave);
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (options.getDefaultFile(), settingsFileIn (temp.folder));
}

TEST (Settings, WrittenAtExitAndReadBackAtStart)
{
    TemporaryFolder temp;
    const auto folder = temp / "data";   // created by the write
    RackModel model;
    fillTwoRacks (model);

    {
        juce::ApplicationProperties settings;
        Settings::setUp (settings, folder, temp / "second");
        ASSERT_TRUE (Settings::write (settings, model));
        // Closed before parsing, so the bytes on disk are the final ones.
        settings.closeFiles();
    }

    const auto xml = juce::parseXML (settingsFileIn (folder));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));

    juce::StringPairArray values;
    for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
        values.set (e->getStringAttribute ("name"), e->getStringAttribute ("val"));

    // 16 is eight Mac keys plus eight Lock keys, one pair per slot, and nothing else.
    EXPECT_EQ (values.size(), 16);
    EXPECT_EQ (values["Mac0"], macA);
    EXPECT_EQ (values["Mac1"], macB);
    EXPECT_EQ (values["Lock0"], "0");
    EXPECT_EQ (values["Lock1"], "1");

    // Slots 2 to 7 have no device, slot 5's stray MAC text included, so each gets the text "not
    // present" and lock "0".
    for (int n = 2; n < rackSlotCount; ++n)
    {
        EXPECT_EQ (values["Mac" + juce::String (n)], "not present");
        EXPECT_EQ (values["Lock" + juce::String (n)], "0");
    }

    RackModel next;
    readInto (next, folder, temp / "second");

    EXPECT_EQ (next.savedMacAddress (0), macA);
    EXPECT_EQ (next.savedMacAddress (1), macB);
    // "not present" comes back as a plain text; it is not turned into an empty one.
    EXPECT_EQ (next.savedMacAddress (2), "not present");
    EXPECT_EQ (next.rack (1).values[Param::unitLock], 1);
    EXPECT_EQ (next.rack (0).values[Param::unitLock], 0);
    // Reading a lock sets the value without raising the rack-wide change flag.
    EXPECT_EQ (next.changeFlag (1, rackWideFlag), 0);
}

// Settings::write must give, byte for byte, what PropertiesFile::save gives for the same keys and
// values, so the framework's reader always meets its own layout.
TEST (Settings, WritesTheFrameworksOwnLayout)
{
    TemporaryFolder temp;
    RackModel model;
    fillTwoRacks (model);

    juce::ApplicationProperties ours;
    Settings::setUp (ours, temp / "ours", temp / "none");
    ASSERT_TRUE (Settings::write (ours, model));

    juce::ApplicationProperties framework;
    Settings::setUp (framework, temp / "framework", temp / "none");
    auto* user = framework.getUserSettings();

    // Every key ours wrote is copied into the framework's object, which then saves through the
    // framework alone.
    for (const auto& key : ours.getUserSettings()->getAllProperties().getAllKeys())
        user->setValue (key, ours.getUserSettings()->getValue (key));

    ASSERT_TRUE (user->save());
    EXPECT_EQ (asString (bytesOfFile (settingsFileIn (temp / "ours"))), asString (bytesOfFile (settingsFileIn (temp / "framework"))));
}

// A lock is 1 when its text begins with "1", else 0: the rack-wide command carries nothing else.
TEST (Settings, ReadsLocksAsZeroOrOne)
{
    // lock3 and mac3 are what slot 3 must hold after reading the file; an empty mac3 is the
    // default.
    struct Case { const char* xmlValues; int lock3; const char* mac3; };
    // By the rule above: "1" gives 1, "10" begins with 1 and also gives 1, "2" and "x" give 0;
    // lowercase keys match nothing; an empty file leaves the defaults.
    const Case cases[] = {
        { "<VALUE name=\"Lock3\" val=\"1\"/>\r\n", 1, "" },
        { "<VALUE name=\"Lock3\" val=\"x\"/>\r\n", 0, "" },
        { "<VALUE name=\"Lock3\" val=\"2\"/>\r\n", 0, "" },
        { "<VALUE name=\"Lock3\" val=\"10\"/>\r\n", 1, "" },
        { "<VALUE name=\"lock3\" val=\"1\"/>\r\n<VALUE name=\"mac3\" val=\"m\"/>\r\n", 0, "" },   // keys are case-sensitive
        { "<VALUE name=\"Mac3\" val=\"not present\"/>\r\n", 0, "not present" },
        { "", 0, "" },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.xmlValues);
        TemporaryFolder temp;
        writeSettingsXml (settingsFileIn (temp.folder), testCase.xmlValues);

        RackModel model;
        readInto (model, temp.folder, temp / "second");

        EXPECT_EQ (model.rack (3).values[Param::unitLock], testCase.lock3);
        EXPECT_EQ (model.savedMacAddress (3), testCase.mac3);
        // Slot 2 is never in the file, so a lock read into the wrong slot would show here.
        EXPECT_EQ (model.rack (2).values[Param::unitLock], 0);
    }
}

// A remembered rack that holds no slot in a run (switched off, or its switch not up yet) is written
// again: under its own key when that slot is free, else under the first free key. Only what can be a
// rack's MAC text is carried; a cleared one (the user unticked it) is forgotten.
TEST (Settings, ARackOffForARunStaysRemembered)
{
    // C keeps its own key in this run; D is the rack the user unticks.
    const juce::String macC = "02:5a:00:00:94:0d", macD = "02:5a:00:00:94:0e";

    TemporaryFolder temp;
    // The uppercase text under Mac4 is not kept: the expected list shows "not present" at key 4.
    writeSettingsXml (settingsFileIn (temp.folder), "<VALUE name=\"Mac0\" val=\"" + macA + "\"/>\r\n"
                                                    "<VALUE name=\"Mac1\" val=\"" + macB + "\"/>\r\n"
                                                    "<VALUE name=\"Mac2\" val=\"not present\"/>\r\n"
                                                    "<VALUE name=\"Mac3\" val=\"" + macC + "\"/>\r\n"
                                                    "<VALUE name=\"Mac4\" val=\"02:5A:00:00:94:0E\"/>\r\n"
                                                    "<VALUE name=\"Mac5\" val=\"" + macD + "\"/>\r\n");

    RackModel model;
    juce::ApplicationProperties settings;
    Settings::setUp (settings, temp.folder, temp / "second");
    Settings::read (settings, model);

    // In this run rack A comes up in slot 1 and a new rack in slot 0; B and C are off; D was unticked.
    model.user().assignSlot (0, 0, "new", "127.0.0.20", "02:5a:00:00:94:20");
    // A moves from key 0 to slot 1, so B, whose own key 1 is now taken, goes to the first free
    // key, 2; C's key 3 is free and stays; D's key 5 is cleared on the next line.
    model.user().assignSlot (1, 1, "A", "127.0.0.21", macA);
    // An empty MAC for slot 5 is the unticking of D, so D is not written again.
    model.user().rememberMac (5, {});

    const juce::StringArray expected { "02:5a:00:00:94:20", macA, macB, macC, "not present", "not present", "not present", "not present" };
    // macTexts is the list Settings::write stores, one text per key; checking it first tells a
    // wrong merge apart from a wrong write.
    EXPECT_EQ (Settings::macTexts (model), expected);
    ASSERT_TRUE (Settings::write (settings, model));

    RackModel next;
    readInto (next, temp.folder, temp / "second");

    for (int n = 0; n < rackSlotCount; ++n)
        EXPECT_EQ (next.savedMacAddress (n), expected[n]) << n;
}

// What the application writes, it reads back at its next start: the framework writes each character
// that is not ASCII as a reference of up to ten bytes ("\xc3\xa9" as "&#233;"), so only the keys the
// application writes, with values it could have written, are kept.
TEST (Settings, WhatItWritesItReadsBackAtTheNextStart)
{
    juce::String accents;
    // 3000 copies of U+00E9, two bytes each in UTF-8, make 6000 of the 6179 bytes below; written
    // as six-byte references they alone take 3000 × 6 = 18000 bytes.
    for (int i = 0; i < 3000; ++i)
        accents << juce::String::charToString ((juce::juce_wchar) 0xe9);

    // One start and one exit: read, write, then closeFiles, all through Settings as the
    // application does them.
    const auto roundTrip = [] (const juce::File& folder)
    {
        RackModel model;
        juce::ApplicationProperties settings;
        Settings::setUp (settings, folder, folder.getChildFile ("second"));
        Settings::read (settings, model);
        EXPECT_TRUE (Settings::write (settings, model));
        settings.closeFiles();
    };

    // A key it does not know, 6,179 bytes: written as it stood, it grew to 18,705 bytes.
    {
        TemporaryFolder temp;
        const auto file = settingsFileIn (temp.folder);
        writeSettingsXml (file, "<VALUE name=\"Mac0\" val=\"" + macA + "\"/>\r\n"
                                "<VALUE name=\"Lock0\" val=\"1\"/>\r\n"
                                "<VALUE name=\"Comment\" val=\"" + accents + "\"/>\r\n ");
        // Pins the input size, so the case is the one the comment above measures.
        ASSERT_EQ (bytesOfFile (file).getSize(), 6179u);
        // The input itself passes the check, so any later failure comes from what the write
        // produced.
        ASSERT_TRUE (SettingsFileCheck::isReadable (asString (bytesOfFile (file))));

        roundTrip (temp.folder);
        EXPECT_TRUE (SettingsFileCheck::isReadable (asString (bytesOfFile (file)))) << bytesOfFile (file).getSize();
        // The unknown key is not written back at all.
        EXPECT_EQ (asString (bytesOfFile (file)).find ("Comment"), std::string::npos);

        RackModel next;
        readInto (next, temp.folder, temp / "second");
        // No .damaged file: the file from the exit passes the check at the next start.
        EXPECT_FALSE ((temp / "Tarn2260ZARapp.settings.damaged").exists());
        EXPECT_EQ (next.savedMacAddress (0), macA);
        EXPECT_EQ (next.rack (0).values[Param::unitLock], 1);
    }

    // A key it knows keeps a value it could have written, and loses one it could not.
    {
        TemporaryFolder temp;
        // 150 is a value WindowScale writes; a run of 65 nines is not a value written for Osc,
        // which holds an address and port as in the next case.
        writeSettingsXml (settingsFileIn (temp.folder), "<VALUE name=\"Scale\" val=\"150\"/>\r\n"
                                                        "<VALUE name=\"Osc\" val=\"" + juce::String::repeatedString ("9", 65) + "\"/>\r\n");
        roundTrip (temp.folder);
        const auto text = asString (bytesOfFile (settingsFileIn (temp.folder)));
        EXPECT_EQ (scaleIn (temp.folder), WindowScale::Choice (150));
        EXPECT_EQ (text.find ("Osc"), std::string::npos) << text;
    }

    // Every other key the application writes keeps its value through the exit's write.
    {
        // Values at the edge of what the application writes: the largest address and port, the
        // any-address, and 32-character hex secrets (16 characters repeated twice).
        const std::pair<const char*, juce::String> kept[] = {
            { Settings::oscKey, "255.255.255.255:65535" },
            { Settings::webKey, "0.0.0.0:8260" },
            { Settings::webSecretKey, juce::String::repeatedString ("0123456789abcdef", 2) },
            { Settings::webViewSecretKey, juce::String::repeatedString ("fedcba9876543210", 2) },
        };
        TemporaryFolder temp;
        juce::String values;
        for (const auto& [key, value] : kept)
            values << "<VALUE name=\"" << key << "\" val=\"" << value << "\"/>\r\n";
        writeSettingsXml (settingsFileIn (temp.folder), values);

        roundTrip (temp.folder);
        // A plain PropertiesFile reads the result without Settings, so the check is on the file
        // itself.
        juce::PropertiesFile written (Settings::optionsFor (temp.folder));
        for (const auto& [key, value] : kept)
            EXPECT_EQ (written.getValue (key), value) << key;
    }
}

TEST (Settings, MissingFileGivesDefaults)
{
    TemporaryFolder temp;
    RackModel model;
    readInto (model, temp.folder, temp / "second");

    for (int n = 0; n < rackSlotCount; ++n)
    {
        // A missing file gives empty MAC texts, not "not present", and every lock 0.
        EXPECT_EQ (model.savedMacAddress (n), "");
        EXPECT_EQ (model.rack (n).values[Param::unitLock], 0);
    }
}

// A file the framework's reader must not see is moved aside, whole, the defaults are used, and the
// next write makes a good file again. The framework's reader never returns from the first file and
// crashes on the second (a null pointer written as a line end).
TEST (Settings, DamagedFileIsSetAsideAndTheDefaultsAreUsed)
{
    // The contents: a processing instruction in the root, nested elements inside VALUE, a cut-off
    // attribute, bytes that are no XML, an empty file, the binary layout, bytes that are not valid
    // UTF-8, a self-referring entity, a comment, a reference to a surrogate, and a file larger
    // than SettingsFileCheck::largestFile.
    const std::string damaged[] = {
        "<PROPERTIES><?a?>x</PROPERTIES>",
        "<PROPERTIES><VALUE name=\"a\"><X>t<Y><Z/></Y></X></VALUE></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"Lock1\" val=",
        "\x01\x02garbage",
        "",
        std::string ("PROP\0\0\0\1Lock1\0" "1\0", 16),   // the framework's binary layout
        "<PROPERTIES><VALUE name=\"Lock1\" val=\"\xc1\xb1\"/></PROPERTIES>",
        "<!DOCTYPE p [<!ENTITY e \"&e;\">]><PROPERTIES><VALUE name=\"Lock1\" val=\"&e;\"/></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"Lock1\" val=\"1\"/><!-- a note --></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"Lock1\" val=\"&#xd800;\"/></PROPERTIES>",
        "<PROPERTIES>" + std::string (SettingsFileCheck::largestFile, ' ') + "</PROPERTIES>",
    };

    for (const auto& content : damaged)
    {
        SCOPED_TRACE (content.substr (0, 80));
        TemporaryFolder temp;
        const auto file = settingsFileIn (temp.folder);
        file.replaceWithData (content.data(), content.size());
        file.create();   // the empty case

        RackModel model;
        // Slot 1 is assigned before reading, so the write after a set-aside file still has a MAC
        // to store and the next start can show that the file is good again.
        model.user().texts (1).macAddress = macA;
        model.user().setDiscoveryIndex (1, 0);

        {
            juce::ApplicationProperties settings;
            Settings::setUp (settings, temp.folder, temp / "second");
            Settings::read (settings, model);
            // The defaults are used: the lock value in the damaged file is not read.
            EXPECT_EQ (model.rack (1).values[Param::unitLock], 0);
            // The set-aside copy holds the exact bytes, the empty file included.
            EXPECT_EQ (asString (bytesOfFile (temp / "Tarn2260ZARapp.settings.damaged")), content);
            EXPECT_TRUE (Settings::write (settings, model));
        }

        RackModel next;
        readInto (next, temp.folder, temp / "second");
        EXPECT_EQ (next.savedMacAddress (1), macA);
    }
}

// The check lets through the framework's own layout with what XML allows in it, and nothing else.
TEST (Settings, FileCheckLetsThroughTheFrameworksLayout)
{
    const std::string value = "<VALUE name=\"Mac0\" val=\"00:11:22:33:44:55\"/>";
    // Accepted: a declaration with blank lines, an empty root, a byte-order mark and spaces before
    // '>', single quotes, spaces around '=', the five predefined entities, decimal and hex
    // references, raw UTF-8 and tabs, a VALUE without attributes. Refused: anything after or as
    // text inside the root, a raw '<', an unknown entity, references to 0 or past U+10FFFF, a
    // control byte, a VALUE with content, another element, a second declaration and an unclosed
    // root.
    const std::pair<std::string, bool> cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n  " + value + "\r\n</PROPERTIES>\r\n", true },
        { "<PROPERTIES/>", true },
        { "\xef\xbb\xbf<PROPERTIES >" + value + "</PROPERTIES >", true },
        { "<PROPERTIES><VALUE name = 'a' val='&lt;&amp;&gt;&quot;&apos;&#65;&#x20AC;\xc3\xa9\t'/></PROPERTIES>", true },
        { "<PROPERTIES><VALUE/></PROPERTIES>", true },
        { "<PROPERTIES>" + value + "</PROPERTIES>trailing", false },
        { "<PROPERTIES>" + value + "text</PROPERTIES>", false },
        { "<PROPERTIES><VALUE name=\"a\" val=\"<\"/></PROPERTIES>", false },
        { "<PROPERTIES><VALUE name=\"a\" val=\"&unknown;\"/></PROPERTIES>", false },
        { "<PROPERTIES><VALUE name=\"a\" val=\"&#0;\"/></PROPERTIES>", false },
        { "<PROPERTIES><VALUE name=\"a\" val=\"&#x110000;\"/></PROPERTIES>", false },
        { "<PROPERTIES><VALUE name=\"a\" val=\"\x01\"/></PROPERTIES>", false },
        { "<PROPERTIES><VALUE name=\"a\"></VALUE></PROPERTIES>", false },
        { "<PROPERTIES><OTHER/></PROPERTIES>", false },
        { "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><PROPERTIES/>", false },
        { "<PROPERTIES>", false },
    };

    for (const auto& [content, readable] : cases)
        EXPECT_EQ (SettingsFileCheck::isReadable (content), readable) << content;
}

TEST (Settings, CopiedOnceFromTheSecondFolder)
{
    TemporaryFolder temp;
    // The data folder is two levels deep and absent; the second folder holds the only file.
    const auto data = (temp / "Tarn").getChildFile ("Tarn2260ZARapp");
    const auto second = temp / "Tarn2260ZARapp";
    writeSettingsXml (settingsFileIn (second), "<VALUE name=\"Mac4\" val=\"" + macB + "\"/>\r\n");
    const auto secondBytes = bytesOfFile (settingsFileIn (second));

    RackModel model;
    readInto (model, data, second);

    EXPECT_EQ (model.savedMacAddress (4), macB);
    // The copy is byte for byte, and the second folder's file stays where it was.
    EXPECT_EQ (asString (bytesOfFile (settingsFileIn (data))), asString (secondBytes));
    EXPECT_TRUE (settingsFileIn (second).existsAsFile());

    // Once the data folder has its own file, the second place is no longer looked at.
    writeSettingsXml (settingsFileIn (second), "<VALUE name=\"Mac4\" val=\"" + macA + "\"/>\r\n");
    RackModel later;
    readInto (later, data, second);
    // Still macB: the copy made at the first read is what is read now, and the new text in the
    // second folder is ignored.
    EXPECT_EQ (later.savedMacAddress (4), macB);
}

TEST (Settings, CopyReplacesAnEmptyFolderStandingAtTheTarget)
{
    TemporaryFolder temp;
    const auto data = temp / "data";
    const auto second = temp / "second";
    writeSettingsXml (settingsFileIn (second), "<VALUE name=\"Lock0\" val=\"1\"/>\r\n");
    // A directory stands where the settings file goes; reading must replace it with the copy.
    settingsFileIn (data).createDirectory();

    RackModel model;
    readInto (model, data, second);

    EXPECT_TRUE (settingsFileIn (data).existsAsFile());
    EXPECT_EQ (model.rack (0).values[Param::unitLock], 1);
}

TEST (Settings, FailedWriteIsReportedAndKeepsTheOldFile)
{
    TemporaryFolder temp;
    RackModel model;
    fillTwoRacks (model);

    // A plain file used as a folder, so the data folder below it cannot be made and the write must
    // return false.
    const auto blocker = temp / "plain-file";
    blocker.replaceWithText ("x");

    {
        juce::ApplicationProperties settings;
        Settings::setUp (settings, blocker.getChildFile ("data"), temp / "none");
        EXPECT_FALSE (Settings::write (settings, model));
    }

    const auto file = settingsFileIn (temp.folder);
    writeSettingsXml (file, "<VALUE name=\"Mac0\" val=\"old\"/>\r\n");
    const auto oldBytes = bytesOfFile (file);

    {
        juce::ApplicationProperties settings;
        Settings::setUp (settings, temp.folder, temp / "none");
        Settings::read (settings, model);

        // FileSizeLimit exists only on some systems; without it the rest of this test is skipped.
        if (! FileSizeLimit::available)
            GTEST_SKIP() << FileSizeLimit::whyUnavailable;

        // While limit lives, no file larger than 100 bytes can be written; sixteen VALUE lines are
        // longer than that, so the write fails.
        const FileSizeLimit limit (100);
        EXPECT_FALSE (Settings::write (settings, model));
        settings.closeFiles();   // must not try again through a writer that could leave half a file
    }

    // The old file is left untouched, and the failed write leaves no hidden file behind in the
    // folder.
    EXPECT_EQ (asString (bytesOfFile (file)), asString (oldBytes));
    EXPECT_EQ (hiddenFilesIn (temp.folder), 0);
}

TEST (Settings, ScaleIsSavedAtOnceBesideTheOtherKeys)
{
    TemporaryFolder temp;
    const auto folder = temp / "data";
    writeSettingsXml (settingsFileIn (folder), "  <VALUE name=\"Mac0\" val=\"" + macA + "\"/>\r\n"
                                               "  <VALUE name=\"Lock0\" val=\"1\"/>\r\n");

    // No key yet: follow the desktop.
    EXPECT_EQ (scaleIn (folder), WindowScale::Choice());

    {
        juce::ApplicationProperties settings;
        Settings::setUp (settings, folder, temp / "second");
        // WindowScale::write returns true once saved; scaleIn, through a separate PropertiesFile,
        // sees 150 while settings is still open.
        ASSERT_TRUE (WindowScale::write (settings, 150));

        // Saved before the settings object is closed, and the other keys are kept as they were.
        EXPECT_EQ (scaleIn (folder), WindowScale::Choice (150));
        RackModel model;
        readInto (model, folder, temp / "second");
        EXPECT_EQ (model.savedMacAddress (0), macA);
        EXPECT_EQ (model.rack (0).values[Param::unitLock], 1);

        // The exit's write keeps the scale.
        ASSERT_TRUE (Settings::write (settings, model));
        EXPECT_EQ (WindowScale::read (settings), WindowScale::Choice (150));
        // An empty choice is stored as "auto", as checked below.
        ASSERT_TRUE (WindowScale::write (settings, {}));
        settings.closeFiles();
    }

    const auto xml = juce::parseXML (settingsFileIn (folder));
    ASSERT_NE (xml, nullptr);
    juce::StringPairArray values;
    for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
        values.set (e->getStringAttribute ("name"), e->getStringAttribute ("val"));
    EXPECT_EQ (values["Scale"], "auto");
    EXPECT_EQ (values.size(), 17);    // Mac0..7, Lock0..7 and Scale

    // A damaged value follows the desktop.
    writeSettingsXml (settingsFileIn (folder), "  <VALUE name=\"Scale\" val=\"175\"/>\r\n");
    EXPECT_EQ (scaleIn (folder), WindowScale::Choice());
}
