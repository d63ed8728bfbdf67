/*
 * Tests StoreFile's writing, loading, naming, label texts and value limits against one known
 * model. fillKnownModel puts texts and reported values into slots 0 and 3. The write tests compare
 * the bytes on disk with knownStoreText, turned into CRLF line ends. The load tests feed that text
 * to models whose slots hold the same MACs in other places, so each section must find its rack by
 * MAC. EdgeCasesOfLoading runs a table of cases: each saves an optionally edited known model,
 * edits the saved text, loads it into a fresh model, and checks ok() and what was applied.
 */
#include "files/StoreFile.h"

#include "FileTestSupport.h"
#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace
{
    // macA and macB are the two racks of the known model; macC appears only in the case whose data
    // line is cut short.
    const juce::String macA = "00:11:22:33:44:55";
    const juce::String macB = "0a:1b:2c:3d:4e:5f";
    const juce::String macC = "0c:00:00:00:00:07";

    // The model that knownStoreText describes.
    void fillKnownModel (RackModel& model)
    {
        // Slot 0 mixes a set label, an empty one (label 1) and a note, so a load must tell an
        // empty text from an unset one.
        auto& a = model.user().texts (0);
        a.macAddress = macA;
        a.channelLabel[0] = "Kick In";
        a.channelLabel[1] = "";
        a.channelNotes[0] = "Beta 91 (inside)";

        // Several values lie outside their limits: -1, 256 + 7, lineGain+1 = 41, diGain+1 = 31,
        // phantom+1 = 2 and inputSelect+1 = 3. The loading test expects 256 + 7 back as 7 and the
        // others as 0; unitLock and headphoneRouting are rack-wide and come back as 0.
        const std::pair<int, int> values[] = {
            { Param::micGain + 0, 51 }, { Param::micGain + 1, -1 }, { Param::micGain + 2, 50 },
            { Param::micGain + 3, 5 }, { Param::micGain + 4, 256 + 7 }, { Param::lineGain + 0, 40 },
            { Param::lineGain + 1, 41 }, { Param::diGain + 0, 30 }, { Param::diGain + 1, 31 },
            { Param::phantom + 0, 1 }, { Param::phantom + 1, 2 }, { Param::pad + 0, 1 }, { Param::lowZ + 7, 1 },
            { Param::phase + 3, 1 }, { Param::inputSelect + 0, 2 }, { Param::inputSelect + 1, 3 },
            { Param::front + 5, 1 }, { Param::filter + 7, 1 }, { Param::unitLock, 1 }, { Param::headphoneRouting, 77 },
        };

        // Values enter through applyReported on slot 0's report record, not through the user side,
        // so they are what the writer reads for that slot.
        for (const auto& [parameter, value] : values)
            model.reports (0).applyReported (parameter, value);

        // A second rack in slot 3 tests that sections are matched independently of their slot
        // numbers.
        auto& b = model.user().texts (3);
        b.macAddress = macB;
        b.channelLabel[7] = "Room L";
        b.channelNotes[2] = "far/left";
        model.reports (3).applyReported (Param::micGain + 7, 12);
    }

    // Converts every "\n" to "\r\n" so knownStoreText can be compared with the bytes on disk;
    // "a\nb" becomes "a\r\nb".
    std::string withCrLf (const char* text)
    {
        std::string result;

        for (const char* c = text; *c != 0; ++c)
            result += *c == '\n' ? std::string ("\r\n") : std::string (1, *c);

        return result;
    }

    // Gives the store's serialised text without touching disk, so the edge cases can edit it
    // before loading.
    juce::String storeTextOf (const RackModel& model)
    {
        const auto bytes = StoreFile::bytesOf (model);
        return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    }

    // Scans every rack index, noRack included, and every flag slot; returns on the first nonzero
    // flag.
    bool anyChangeFlag (const RackModel& model)
    {
        for (int r = 0; r < rackIndexCount; ++r)
            for (int k = 0; k < flagSlotCount; ++k)
                if (model.changeFlag (r, k) != 0)
                    return true;

        return false;
    }

    // Records each callback as "channel=text" in call order, so a test can see exactly which texts
    // reached the listener.
    struct FieldRecorder : StoreFile::FieldListener
    {
        void channelLabelLoaded (int channel, const juce::String& text) override { labels.add (juce::String (channel) + "=" + text); }
        void channelNotesLoaded (int channel, const juce::String& text) override { notes.add (juce::String (channel) + "=" + text); }
        juce::StringArray labels, notes;
    };
}

TEST (StoreFile, WritesTheKnownModelByteForByte)
{
    TemporaryFolder temp;
    RackModel model;
    fillKnownModel (model);
    const auto file = temp / "Known.bin";

    ASSERT_TRUE (StoreFile::write (model, file));

    const auto written = asString (bytesOfFile (file));
    EXPECT_EQ (written, withCrLf (knownStoreText));
    EXPECT_EQ (written.size(), knownStoreSizeOnDisk);
    // The write must leave no hidden files behind in the target folder.
    EXPECT_EQ (hiddenFilesIn (temp.folder), 0);
}

TEST (StoreFile, OverwritesAnExistingStoreCompletely)
{
    TemporaryFolder temp;
    const auto file = temp / "Old.bin";
    // 12 characters × 2000 = 24000 bytes, longer than the new store, so a write that did not
    // truncate would leave old bytes at the end.
    file.replaceWithText (juce::String::repeatedString ("old content ", 2000));
    RackModel model;
    fillKnownModel (model);

    ASSERT_TRUE (StoreFile::write (model, file));
    EXPECT_EQ (asString (bytesOfFile (file)), withCrLf (knownStoreText));
}

TEST (StoreFile, LoadsTheKnownStoreOntoTheSameRacksInOtherSlots)
{
    TemporaryFolder temp;
    const auto file = temp / "Known.bin";
    file.replaceWithData (withCrLf (knownStoreText).data(), knownStoreSizeOnDisk);

    RackModel source;
    fillKnownModel (source);

    RackModel model;
    // macA now sits in slot 5 and macB in slot 1, so the section written from slot 0 must land in
    // 5 and the one from slot 3 in 1.
    model.user().texts (5).macAddress = macA;
    model.user().texts (1).macAddress = macB;
    model.user().selectRack (5);
    FieldRecorder fields;

    EXPECT_TRUE (StoreFile::load (model, file, &fields));

    for (int c = 0; c < channelCount; ++c)
    {
        EXPECT_EQ (model.rack (5).channelLabel[c], source.rack (0).channelLabel[c]);
        EXPECT_EQ (model.rack (5).channelNotes[c], source.rack (0).channelNotes[c]);
        EXPECT_EQ (model.rack (1).channelLabel[c], source.rack (3).channelLabel[c]);
        EXPECT_EQ (model.rack (1).channelNotes[c], source.rack (3).channelNotes[c]);
    }

    // Values come back as stored: in range as they were, out of range as 0; rack-wide ones not at all.
    const int expectedA[][2] = {
        { Param::micGain + 0, 0 }, { Param::micGain + 1, 0 }, { Param::micGain + 2, 50 }, { Param::micGain + 3, 5 },
        { Param::micGain + 4, 7 }, { Param::lineGain + 0, 40 }, { Param::lineGain + 1, 0 }, { Param::diGain + 0, 30 },
        { Param::diGain + 1, 0 }, { Param::phantom + 0, 1 }, { Param::phantom + 1, 0 }, { Param::inputSelect + 0, 2 },
        { Param::inputSelect + 1, 0 }, { Param::filter + 7, 1 }, { Param::unitLock, 0 }, { Param::headphoneRouting, 0 },
    };

    for (const auto& [parameter, value] : expectedA)
        EXPECT_EQ (model.rack (5).values[parameter], value) << "parameter " << parameter;

    // Rack 1 gets its values too, although slot 5 is the selected one.
    EXPECT_EQ (model.rack (1).values[Param::micGain + 7], 12);

    // Every channel of both racks is marked for sending; the sections of empty slots applied nothing.
    for (int k = 0; k < channelCount; ++k)
    {
        EXPECT_EQ (model.changeFlag (5, k), 1);
        EXPECT_EQ (model.changeFlag (1, k), 1);
        // Slot 7 holds no MAC and noRack is the spare record; neither takes part in this load, so
        // neither is flagged.
        EXPECT_EQ (model.changeFlag (7, k), 0);
        EXPECT_EQ (model.changeFlag (noRack, k), 0);
    }

    // Only the selected rack's texts reach the setup panel's fields.
    EXPECT_EQ (fields.labels.joinIntoString ("|"),
               "0=Kick In|1=|2=Channel 3|3=Channel 4|4=Channel 5|5=Channel 6|6=Channel 7|7=Channel 8");
    EXPECT_EQ (fields.notes[0], "0=Beta 91 (inside)");
    EXPECT_EQ (fields.notes.size(), channelCount);
}

TEST (StoreFile, EdgeCasesOfLoading)
{
    // loaded and notLoaded are compared with the ok() of the load result.
    enum class Result { loaded, notLoaded };
    using Macs = std::array<juce::String, rackSlotCount>;

    struct Case
    {
        const char* name;
        std::function<void (RackModel&)> editSource;          // applied to the known model before saving
        std::function<juce::String (juce::String)> editText;  // applied to the saved text
        Macs macs;                                            // the loading model's slots
        // The slot passed to selectRack before loading; noRack means no rack is selected.
        int selected;
        Result result;
        std::function<void (const RackModel&)> check;
    };

    const Case cases[] = {
        { "all slots empty: loads and applies nothing",
          [] (RackModel& m) { m.user().texts (0).macAddress = {}; m.user().texts (3).macAddress = {}; }, nullptr,
          Macs { macA, macB }, 0, Result::loaded,
          [] (const RackModel& m)
          {
              // Both sections carry empty MACs, so neither matches the loading model's slots: no
              // flags, no values, and slot 0 keeps its default label.
              EXPECT_FALSE (anyChangeFlag (m));
              for (int s = 0; s < rackIndexCount; ++s)
                  EXPECT_EQ (m.rack (s).values[Param::micGain + 2], 0);
              EXPECT_EQ (m.rack (0).channelLabel[0], "Channel 1");
          } },

        { "MAC in upper case is not matched: no texts, values to the highest empty slot",
          nullptr, nullptr, Macs { macA, macB.toUpperCase() }, 0, Result::loaded,
          [] (const RackModel& m)
          {
              // Slot 1's MAC differs only in case, so the rack 3 section matches nothing. Its
              // value goes to slot 7, the highest slot with an empty MAC, but its texts go
              // nowhere.
              EXPECT_EQ (m.rack (1).channelLabel[7], "Channel 8");
              EXPECT_EQ (m.rack (1).values[Param::micGain + 7], 0);
              EXPECT_EQ (m.rack (7).values[Param::micGain + 7], 12);
              EXPECT_EQ (m.rack (7).channelLabel[7], "Channel 8");
              EXPECT_EQ (m.rack (0).channelLabel[0], "Kick In");
              EXPECT_EQ (m.rack (0).values[Param::micGain + 2], 50);
          } },

        { "unmatched MAC with every slot taken: values to the spare record",
          nullptr, nullptr, Macs { macA, macB.toUpperCase(), "s2", "s3", "s4", "s5", "s6", "s7" }, 0, Result::loaded,
          [] (const RackModel& m)
          {
              // Every slot holds a MAC, none equal to macB, so the unmatched values go to the
              // noRack record. The label of that record reads "" rather than a default.
              EXPECT_EQ (m.rack (noRack).values[Param::micGain + 7], 12);
              EXPECT_EQ (m.rack (noRack).channelLabel[7], "");
              for (int s = 1; s < rackSlotCount; ++s)
                  EXPECT_EQ (m.rack (s).values[Param::micGain + 7], 0);
          } },

        { "one-digit value: that value is skipped, the following ones read at their places",
          nullptr, [] (juce::String t) { return t.replace ("Rack 0 Data 00 00 50 05", "Rack 0 Data 7  00 50 05"); },
          Macs { macA }, 0, Result::loaded,
          [] (const RackModel& m)
          {
              // Slot 0's micGain+0 was preset to 33 before loading, and the check shows an
              // unusable value leaves it as it was.
              EXPECT_EQ (m.rack (0).values[Param::micGain + 0], 33);   // kept: 54 is out of range
              EXPECT_EQ (m.rack (0).values[Param::micGain + 2], 50);
              EXPECT_EQ (m.rack (0).values[Param::micGain + 3], 5);
          } },

        { "no rack selected: texts of matched racks stored, no values",
          nullptr, nullptr, Macs { macA, macB }, noRack, Result::loaded,
          [] (const RackModel& m)
          {
              // With nothing selected, texts still reach matched racks, but no value is applied
              // and no change is flagged; the preset 33 stays.
              EXPECT_EQ (m.rack (0).channelLabel[0], "Kick In");
              EXPECT_EQ (m.rack (1).channelNotes[2], "far/left");
              EXPECT_EQ (m.rack (0).values[Param::micGain + 2], 0);
              EXPECT_EQ (m.rack (0).values[Param::micGain + 0], 33);
              EXPECT_FALSE (anyChangeFlag (m));
          } },

        { "racks 0 to 3 only: fails at section 4, sections 0 to 3 stay applied",
          nullptr, [] (juce::String t) { return t.upToFirstOccurrenceOf ("\r\nRack 4 Mac Address", false, false); },
          Macs { macA, macB }, 0, Result::notLoaded,
          [] (const RackModel& m)
          {
              // The load fails when rack 4's key is missing, yet the sections for racks 0 and 3
              // already applied are not rolled back.
              EXPECT_EQ (m.rack (0).channelLabel[0], "Kick In");
              EXPECT_EQ (m.rack (0).values[Param::micGain + 2], 50);
              EXPECT_EQ (m.rack (1).values[Param::micGain + 7], 12);
          } },

        { "empty label reads back as empty",
          nullptr, nullptr, Macs { macA }, 0, Result::loaded,
          [] (const RackModel& m) { EXPECT_EQ (m.rack (0).channelLabel[1], ""); } },

        { "two sections with one MAC: both go to the same slot, the later wins",
          [] (RackModel& m) { m.user().texts (3).macAddress = macA; }, nullptr, Macs { macA }, 0, Result::loaded,
          [] (const RackModel& m)
          {
              // Both sections match slot 0. The rack 3 section comes later and overwrites label 0
              // with its default and micGain+2 with 0, while adding its own label 7 and micGain+7.
              EXPECT_EQ (m.rack (0).channelLabel[0], "Channel 1");
              EXPECT_EQ (m.rack (0).channelLabel[7], "Room L");
              EXPECT_EQ (m.rack (0).values[Param::micGain + 2], 0);
              EXPECT_EQ (m.rack (0).values[Param::micGain + 7], 12);
          } },

        { "header missing: nothing applied",
          nullptr, [] (juce::String t) { return t.replace ("ZAR store format 1.1", "ZAR store format 1.0"); },
          Macs { macA }, 0, Result::notLoaded,
          [] (const RackModel& m)
          {
              // A header line with another version counts as missing, so nothing at all is
              // applied.
              EXPECT_EQ (m.rack (0).channelLabel[0], "Channel 1");
              EXPECT_FALSE (anyChangeFlag (m));
          } },

        { "header anywhere and without its blank",
          nullptr, [] (juce::String t) { return "first line\r\n" + t.replace ("ZAR store format 1.1 \r\n", "\r\n") + "ZAR store format 1.1"; },
          Macs { macA }, 0, Result::loaded,
          [] (const RackModel& m) { EXPECT_EQ (m.rack (0).values[Param::micGain + 2], 50); } },

        { "data key missing: fails after that section's texts",
          nullptr, [] (juce::String t) { return t.replace ("Rack 0 Data ", "Rack 0 Dat "); },
          Macs { macA, macB }, 0, Result::notLoaded,
          [] (const RackModel& m)
          {
              // The renamed data key stops the load inside rack 0's section, after its texts but
              // before its values; rack 3's section in slot 1 is never reached.
              EXPECT_EQ (m.rack (0).channelLabel[0], "Kick In");
              EXPECT_EQ (m.rack (0).values[Param::micGain + 2], 0);
              EXPECT_EQ (m.rack (1).channelLabel[7], "Channel 8");
          } },

        { "record without its end marker: the label keeps its text",
          nullptr, [] (juce::String t) { return t.replace ("<#Rack 0 Label 0 End#>", ""); },
          Macs { macA }, 0, Result::loaded,
          [] (const RackModel& m)
          {
              // Without its end marker, label 0 is not taken from the store and keeps the model's
              // default, while the next record still reads normally.
              EXPECT_EQ (m.rack (0).channelLabel[0], "Channel 1");
              EXPECT_EQ (m.rack (0).channelNotes[0], "Beta 91 (inside)");
          } },

        { "end marker only before the record: the record ends with its line",
          nullptr, [] (juce::String t) { return "<#Rack 0 Label 0 End#>" + t.replace ("<#Rack 0 Label 0 End#>", ""); },
          Macs { macA }, 0, Result::loaded,
          [] (const RackModel& m)
          {
              // The only marker is at the start of the text, before the record, so the record is
              // ended by its own line end.
              EXPECT_EQ (m.rack (0).channelLabel[0], "Kick In");
              EXPECT_EQ (m.rack (0).channelNotes[0], "Beta 91 (inside)");
          } },

        { "end marker missing and the next record on the same line: the record ends at the next key",
          nullptr, [] (juce::String t) { return "<#Rack 0 Label 0 End#>" + t.replace ("<#Rack 0 Label 0 End#>\r\n", ""); },
          Macs { macA }, 0, Result::loaded,
          [] (const RackModel& m)
          {
              // Removing the marker with its CRLF puts the notes record on the label's line; the
              // label then ends where the notes key begins.
              EXPECT_EQ (m.rack (0).channelLabel[0], "Kick In");
              EXPECT_EQ (m.rack (0).channelNotes[0], "Beta 91 (inside)");
          } },

        { "a MAC key at the store's end with nothing after it: skipped as an empty slot's, its texts reach no slot",
          [] (RackModel& m)
          {
              // Slot 7 of the source gets a label and a value, so any leak of that section into
              // another slot would show.
              m.user().texts (7).channelLabel[0] = "Ghost";
              m.reports (7).applyReported (Param::micGain + 0, 9);
          },
          [] (juce::String t) { return t.replace ("Rack 7 Mac Address ", "Rack 7 Mac Addr ") + "\r\nRack 7 Mac Address "; },
          Macs { macA }, 0, Result::loaded,
          [] (const RackModel& m)
          {
              // Neither "Ghost" nor the value 9 may appear in any slot from 1 up to the spare
              // record.
              for (int s = 1; s < rackIndexCount; ++s)
              {
                  EXPECT_EQ (m.rack (s).channelLabel[0], s == noRack ? "" : "Channel 1") << s;
                  EXPECT_EQ (m.rack (s).values[Param::micGain + 0], 0) << s;
              }
          } },

        { "data line cut short: missing values count as code 0 and are skipped",
          [] (RackModel& m) { m.user().texts (7).macAddress = macC; },
          [] (juce::String t) { return t.upToFirstOccurrenceOf ("Rack 7 Data ", true, false) + "01 01"; },
          Macs { "", "", "", "", "", "", "", macC }, 7, Result::loaded,
          [] (const RackModel& m)
          {
              // Only "01 01" follows rack 7's data key. The first two micGain values become 1, and
              // channel 2, whose value is missing, gets no change flag.
              EXPECT_EQ (m.rack (7).values[Param::micGain + 0], 1);
              EXPECT_EQ (m.rack (7).values[Param::micGain + 1], 1);
              EXPECT_EQ (m.changeFlag (7, 2), 0);
          } },
    };

    // SCOPED_TRACE adds the case name to every failure inside this iteration.
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);

        RackModel source;
        fillKnownModel (source);

        if (testCase.editSource)
            testCase.editSource (source);

        auto text = storeTextOf (source);

        if (testCase.editText)
            text = testCase.editText (text);

        RackModel model;

        // Unlisted entries of a case's Macs array are empty strings, so those slots hold no MAC.
        for (int s = 0; s < rackSlotCount; ++s)
            model.user().texts (s).macAddress = testCase.macs[(size_t) s];

        // Presets slot 0's micGain+0 to 33 so a case can tell a kept value from one written by the
        // load.
        model.reports (0).applyReported (Param::micGain + 0, 33);
        model.user().selectRack (testCase.selected);

        // Loads straight from the edited text, with no file and no field listener.
        EXPECT_EQ (StoreFile::loadBytes (model, text.toStdString(), nullptr).ok(), testCase.result == Result::loaded);
        testCase.check (model);
    }
}

TEST (StoreFile, UnreadableOrMissingFileDoesNotLoad)
{
    TemporaryFolder temp;
    RackModel model;
    model.user().selectRack (0);

    // Both a path that does not exist and a folder produce the same "could not be read" reason.
    for (const auto& file : { temp / "missing.bin", temp.folder })
    {
        const auto loaded = StoreFile::load (model, file, nullptr);
        EXPECT_EQ (loaded.reason(), file.getFullPathName() + " could not be read");
    }
}

// A store that does not load says what it lacks.
TEST (StoreFile, AFailedLoadNamesWhatIsMissing)
{
    const std::pair<std::function<juce::String (juce::String)>, juce::String> cases[] = {
        { [] (juce::String t) { return t.replace ("ZAR store format 1.1", "ZAR store format 1.0"); },
          "the line \"ZAR store format 1.1\" is missing" },
        { [] (juce::String t) { return t.upToFirstOccurrenceOf ("Rack 4 Mac Address ", false, false); },
          "rack 4 has no MAC address key" },
        { [] (juce::String t) { return t.replace ("Rack 0 Data ", "Rack 0 Dat "); }, "rack 0 has no data key" },
    };

    for (const auto& [edit, reason] : cases)
    {
        RackModel model;
        model.user().selectRack (0);
        // The edits run on knownStoreText as given, without CRLF conversion.
        EXPECT_EQ (StoreFile::loadBytes (model, edit (knownStoreText).toStdString(), nullptr).reason(), reason);
    }
}

TEST (StoreFile, FailedSaveIsReportedAndKeepsTheOldFile)
{
    TemporaryFolder temp;
    RackModel model;
    fillKnownModel (model);

    // A folder that cannot exist: its parent is a plain file.
    const auto blocker = temp / "plain-file";
    blocker.replaceWithText ("x");
    // The parent of the target is a plain file, so the target cannot be created and write returns
    // false.
    EXPECT_FALSE (StoreFile::write (model, blocker.getChildFile ("Store.bin")));

    // A full disk while writing (simulated by a file size limit): the old store stays as it was.
    const auto file = temp / "Store.bin";
    file.replaceWithText ("the previous store");

    // The skip happens after the first check, so that check still runs where no size limit can be
    // set.
    if (! FileSizeLimit::available)
        GTEST_SKIP() << FileSizeLimit::whyUnavailable;

    {
        // The limit lives only in this block, so reading the file back afterwards is not limited.
        const FileSizeLimit limit (1000);
        EXPECT_FALSE (StoreFile::write (model, file));
    }

    // The failed write must leave the previous contents untouched and no hidden temporary files.
    EXPECT_EQ (file.loadFileAsString(), "the previous store");
    EXPECT_EQ (hiddenFilesIn (temp.folder), 0);
}

TEST (StoreFile, NameIsTheFileNameWithoutItsExtension)
{
    // Only the last extension is removed; a dot in a folder name is ignored; a name that is only
    // ".bin" gives "".
    const std::pair<const char*, const char*> cases[] = {
        { "/stores/Live Show.bin", "Live Show" },
        { "/stores/take.2.bin", "take.2" },
        { "/stores.d/plain", "plain" },
        { "/stores/.bin", "" },
    };

    for (const auto& [path, name] : cases)
        EXPECT_EQ (StoreFile::nameOf (juce::File (path)), name) << path;
}

TEST (StoreFile, LabelTexts)
{
    EXPECT_EQ (StoreLabelText::stored ("Live Show"), "Last Loaded Store:\nLive Show");
    EXPECT_STREQ (StoreLabelText::notLoaded, "Last Loaded Store:\nNone (File Not Loaded)");
    EXPECT_STREQ (StoreLabelText::notSaved, "Last Loaded Store:\nNone (File Not Saved)");
}

TEST (StoreFile, ValueLimits)
{
    // The cases check the ends of each run of parameters: 0–7 limit 50, 8–15 limit 40, 16–23 limit
    // 30, 24–55 limit 1, 56–63 limit 2, 64–79 limit 1. Both 80 and -1 give -1.
    const std::pair<int, int> cases[] = {
        { 0, 50 }, { 7, 50 }, { 8, 40 }, { 15, 40 }, { 16, 30 }, { 23, 30 }, { 24, 1 }, { 55, 1 },
        { 56, 2 }, { 63, 2 }, { 64, 1 }, { 79, 1 }, { 80, -1 }, { -1, -1 },
    };

    for (const auto& [parameter, limit] : cases)
        EXPECT_EQ (StoreFile::valueLimit (parameter), limit) << parameter;
}

// Bytes that are not standard UTF-8, from the file or already in a text, cost only themselves: they read
// as U+FFFD, every other text keeps its characters, and a save writes each text's own bytes.
TEST (StoreFile, TextsThatAreNotStandardUtf8SpoilNothingElse)
{
    std::string pairs;   // "C1 81" twenty times: the overlong form of "A"
    for (int i = 0; i < 20; ++i)
        pairs += "\xc1\x81";

    // A text of standard multi-byte UTF-8, which must come through load and save unchanged beside
    // the odd label.
    const auto grusse = juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e");
    // 20 pairs of two bytes each give 40 bytes, and each byte reads as its own U+FFFD: 40
    // replacement characters.
    const auto twentyReplaced = juce::String::repeatedString (juce::String::charToString (0xfffd), 40);

    // A model that holds such a text as the framework's conversion left it (byte for byte).
    RackModel source;
    source.user().texts (0).macAddress = macA;
    source.user().texts (0).channelLabel[0] = juce::String::fromUTF8 (pairs.data(), (int) pairs.size());
    source.user().texts (0).channelNotes[1] = grusse;
    const auto bytes = asString (StoreFile::bytesOf (source));
    // bytesOf writes the label's bytes exactly as held, directly before the label's end marker.
    EXPECT_NE (bytes.find (pairs + "<#Rack 0 Label 0 End#>"), std::string::npos);
    EXPECT_NE (bytes.find (" Gr\xc3\xbc\xc3\x9f" "e<#Rack 0 Notes 1 End#>"), std::string::npos);

    // The same bytes from a file: read as replacement characters, the rest intact, and saved again as
    // standard UTF-8 that loads back the same.
    TemporaryFolder temp;
    const auto file = temp / "odd.bin";
    file.replaceWithData (bytes.data(), bytes.size());

    RackModel model;
    model.user().texts (2).macAddress = macA;
    model.user().selectRack (2);
    // Loaded into slot 2 with slot 2 selected, so the texts reach that rack.
    ASSERT_TRUE (StoreFile::load (model, file, nullptr));
    EXPECT_EQ (model.rack (2).channelLabel[0], twentyReplaced);
    EXPECT_EQ (model.rack (2).channelNotes[1], grusse);

    // Saving the replaced characters and loading into another slot gives the same texts, so the
    // second save wrote them as standard UTF-8.
    ASSERT_TRUE (StoreFile::write (model, file));
    RackModel again;
    again.user().texts (6).macAddress = macA;
    ASSERT_TRUE (StoreFile::load (again, file, nullptr));
    EXPECT_EQ (again.rack (6).channelLabel[0], twentyReplaced);
    EXPECT_EQ (again.rack (6).channelNotes[1], grusse);
}

// Records whose end markers come only before them (so a search for the marker would run on through
// the whole file), one of them cut inside a character at the very end of the file: each record ends
// with its line or the text, so no record holds another's and nothing past the text is read.
TEST (StoreFile, RecordsWithoutTheirEndMarkersEndWithTheirLine)
{
    RackModel source;
    source.user().texts (0).macAddress = macA;

    for (int c = 0; c < channelCount; ++c)
        source.user().texts (0).channelLabel[c] = juce::String::repeatedString (juce::String (c), 900);

    auto text = asString (StoreFile::bytesOf (source));
    std::string markers;

    // Removes every "<#Rack 0 ...#>" end marker and collects them in order. The next search starts
    // at the same position because the text has shrunk there.
    for (auto at = text.find ("<#Rack 0 "); at != std::string::npos; at = text.find ("<#Rack 0 ", at))
    {
        const auto end = text.find ("#>", at) + 2;
        markers += text.substr (at, end - at);
        text.erase (at, end - at);
    }

    const std::string lastNotes = "Rack 0 <#Notes 7 Begin#> Notes/Comments\r\n";
    text.erase (text.find (lastNotes), lastNotes.size());
    // All end markers move to the front, and the last notes record moves to the end, cut after two
    // bytes of a three-byte character.
    text = markers + "\r\n" + text + "Rack 0 <#Notes 7 Begin#> long notes \xe2\x82";

    RackModel model;
    model.user().texts (3).macAddress = macA;
    ASSERT_TRUE (StoreFile::loadBytes (model, text, nullptr));

    for (int c = 0; c < channelCount; ++c)
        EXPECT_EQ (model.rack (3).channelLabel[c], source.rack (0).channelLabel[c]) << c;

    // Notes 6 holds only its own line, not the moved notes 7 record that now follows it.
    EXPECT_EQ (model.rack (3).channelNotes[6], "Notes/Comments");
    // The incomplete character at the very end of the text reads as a single U+FFFD.
    EXPECT_EQ (model.rack (3).channelNotes[7], juce::String::fromUTF8 ("long notes \xef\xbf\xbd"));
}
