/*
 * Checks RackLabelFile against fixed expectations: the file name built from a MAC address, the
 * checksum, the exact bytes of a saved file, loading into a slot, and what happens when a file is
 * damaged or a save fails. Each test gives one slot of a fresh RackModel a MAC address and calls
 * saveRackFile or loadRackFile on a TemporaryFolder. The load result and the slot's labels and
 * notes show whether a file was taken, refused or skipped. A load sets fieldsRefresh only when the
 * slot is the selected rack.
 */
#include "files/RackLabelFile.h"
#include "model/FieldText.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif

namespace
{
    // FileNameFollowsTheMac expects the colons to become underscores in the file name.
    const juce::String mac = "00:11:22:33:44:55";

    // The file for a rack whose texts are the start texts except L0, N0 and an empty L1; its
    // checksum was worked out independently of the code under test.
    constexpr const char* knownFile =
        "CS=8dc420e1\r\n"
        "L0=Kick\r\nN0=D112 (inside)\r\n"
        "L1=\r\nN1=Notes/Comments\r\n"
        "L2=Channel 3\r\nN2=Notes/Comments\r\n"
        "L3=Channel 4\r\nN3=Notes/Comments\r\n"
        "L4=Channel 5\r\nN4=Notes/Comments\r\n"
        "L5=Channel 6\r\nN5=Notes/Comments\r\n"
        "L6=Channel 7\r\nN6=Notes/Comments\r\n"
        "L7=Channel 8\r\nN7=Notes/Comments\r\n";

    // Only these three texts differ from the start texts, so a model set up this way saves exactly
    // knownFile.
    void setKnownTexts (RackRecord& rack)
    {
        rack.channelLabel[0] = "Kick";
        rack.channelNotes[0] = "D112 (inside)";
        rack.channelLabel[1] = "";
    }

    // Writes raw bytes, zero bytes and invalid UTF-8 included, so a load test can hand the loader
    // any content without going through a save.
    void writeFile (const juce::File& file, const std::string& bytes)
    {
        file.replaceWithData (bytes.data(), bytes.size());
    }

    // True only when every channel still has "Channel n" (counted from 1) and "Notes/Comments",
    // that is, the load left the rack untouched.
    bool labelsAreStartTexts (const RackRecord& rack)
    {
        for (int c = 0; c < channelCount; ++c)
            if (rack.channelLabel[c] != "Channel " + juce::String (c + 1) || rack.channelNotes[c] != "Notes/Comments")
                return false;

        return true;
    }
}

TEST (RackLabelFile, FileNameFollowsTheMac)
{
    EXPECT_EQ (RackLabelFile::fileNameFor (mac), "Tarn2260ZARapp_00_11_22_33_44_55.last");

    TemporaryFolder temp;
    EXPECT_EQ (RackLabelFile (temp.folder).fileFor (mac), temp / "Tarn2260ZARapp_00_11_22_33_44_55.last");
}

TEST (RackLabelFile, ChecksumIsFnv1aWithSignExtendedBytes)
{
    // The empty string gives the FNV offset basis unchanged; the non-ASCII cases differ from plain
    // FNV-1a because each byte is sign-extended before it is mixed in.
    const std::pair<const char*, std::uint32_t> cases[] = {
        { "", 0x811c9dc5u },
        { "a", 0xe40c292cu },
        { "foobar", 0xbf9cf968u },
        { "\xe9", 0xebf38b44u },         // 0xe9 mixed in as 0xffffffe9
        { "\xc3\xa9x", 0xb732db3bu },
    };

    for (const auto& [text, sum] : cases)
        EXPECT_EQ (RackLabelFile::checksum (text, strlen (text)), sum) << text;
}

TEST (RackLabelFile, SavesTheKnownFileByteForByteInOneWrite)
{
    TemporaryFolder temp;
    // The folder does not exist yet, so this also checks that the save creates it.
    const auto folder = temp / "data";   // created by the save
    RackModel model;
    model.user().texts (2).macAddress = mac;
    setKnownTexts (model.user().texts (2));

    RackLabelFile files (folder);
    ASSERT_TRUE (files.saveRackFile (model, 2));

    EXPECT_EQ (asString (bytesOfFile (files.fileFor (mac))), knownFile);
    // No hidden file may be left in the folder after a successful save.
    EXPECT_EQ (hiddenFilesIn (folder), 0);

    // A slot without a MAC address has no file; that is no failure.
    EXPECT_TRUE (files.saveRackFile (model, 3));
    // The folder holds only slot 2's file, since slot 3 has no MAC address and wrote nothing.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (RackLabelFile, RoundTripIntoAnotherSlot)
{
    TemporaryFolder temp;
    RackModel source;
    source.user().texts (0).macAddress = mac;
    setKnownTexts (source.user().texts (0));
    // The '=' inside the value checks that only the first '=' of a line splits key from text, and
    // the non-ASCII character checks that UTF-8 survives the round trip; the empty note checks
    // that an empty value is kept.
    source.user().texts (0).channelLabel[7] = juce::String::fromUTF8 ("Caf\xc3\xa9 = bar");
    source.user().texts (0).channelNotes[7] = "";
    ASSERT_TRUE (RackLabelFile (temp.folder).saveRackFile (source, 0));

    RackModel model;
    model.user().texts (6).macAddress = mac;
    // Slot 6 is the selected rack, so the load must set fieldsRefresh; loads into other slots
    // leave it false.
    model.user().selectRack (6);
    RackLabelFile files (temp.folder);
    bool fieldsRefresh = false;

    EXPECT_EQ (files.loadRackFile (model, 6, fieldsRefresh), RackLabelFile::LoadResult::loaded);
    EXPECT_TRUE (fieldsRefresh);

    for (int c = 0; c < channelCount; ++c)
    {
        EXPECT_EQ (model.rack (6).channelLabel[c], source.rack (0).channelLabel[c]);
        EXPECT_EQ (model.rack (6).channelNotes[c], source.rack (0).channelNotes[c]);
    }

    // Labels are not sent to the rack: nothing is marked for sending.
    for (int k = 0; k < flagSlotCount; ++k)
        EXPECT_EQ (model.changeFlag (6, k), 0);
}

TEST (RackLabelFile, ReadsEachRacksFileOncePerRun)
{
    TemporaryFolder temp;
    RackModel model;
    model.user().texts (1).macAddress = mac;
    RackLabelFile files (temp.folder);
    bool fieldsRefresh = false;

    // The failed first load still counts as this run's read of the MAC: once the file exists it is
    // skipped, and the label keeps its start text.
    EXPECT_EQ (files.loadRackFile (model, 1, fieldsRefresh), RackLabelFile::LoadResult::noFile);

    writeFile (files.fileFor (mac), knownFile);
    EXPECT_EQ (files.loadRackFile (model, 1, fieldsRefresh), RackLabelFile::LoadResult::skipped);
    EXPECT_EQ (model.rack (1).channelLabel[0], "Channel 1");

    // The same rack showing up in another slot is not read again either; an empty slot never is.
    model.user().texts (4).macAddress = mac;
    EXPECT_EQ (files.loadRackFile (model, 4, fieldsRefresh), RackLabelFile::LoadResult::skipped);
    // Slot 5 has no MAC address, so it is skipped without any file being looked for.
    EXPECT_EQ (files.loadRackFile (model, 5, fieldsRefresh), RackLabelFile::LoadResult::skipped);
    EXPECT_FALSE (fieldsRefresh);
}

TEST (RackLabelFile, LoadingRefusesDamagedFilesAndReadsOddLines)
{
    using Result = RackLabelFile::LoadResult;
    const std::string known = knownFile;
    std::string editedByte = known;
    // Lower-casing one letter changes the body but not the CS line, so the checksum no longer
    // fits.
    editedByte[editedByte.find ("Kick")] = 'k';
    // Of these lines, L9 (no such channel), L-1, a line without '=' and a bare '=' are ignored; Lx
    // is read as channel 0, as the case name states.
    const std::string oddLines = "L9=x\r\nLx=y\r\nN2=two\r\nL-1=neg\r\nnothing\r\n=\r\n";
    // Puts a fitting checksum over any body, so the cases that use it test only the content rules.
    const auto withChecksum = [] (const std::string& body)
    {
        return "CS=" + juce::String::toHexString (RackLabelFile::checksum (body.data(), body.size())).toStdString() + "\r\n" + body;
    };

    // Twenty pairs give 40 bytes; with "L0=", the CRLF and the 13-byte CS line, the file is 58
    // bytes.
    std::string overlong;   // the overlong form of "A", twenty times
    for (int i = 0; i < 20; ++i)
        overlong += "\xc1\x81";

    struct Case
    {
        const char* name;
        std::string content;
        Result result;
        std::string label0;
        const char* notes2;
    };

    // In the lone-CR case the first line runs up to the LF, so "L0=evil" belongs to the CS line:
    // the checksum covers only "N2=two\r\n", and L0 keeps its start text. The two length cases
    // bracket the limit: longestBytes - 2 'x' plus the two-byte é is exactly longestBytes bytes
    // and loads, while one byte more is refused.
    const Case cases[] = {
        { "the known file", known, Result::loaded, "Kick", "Notes/Comments" },
        { "CS=0, left after a first write", "CS=0" + known.substr (known.find ("\r\n")), Result::refused, "Channel 1", "Notes/Comments" },
        { "one byte edited by hand", editedByte, Result::refused, "Channel 1", "Notes/Comments" },
        { "no CS= line", known.substr (known.find ("\n") + 1), Result::refused, "Channel 1", "Notes/Comments" },
        { "one line only", "CS=811c9dc5", Result::refused, "Channel 1", "Notes/Comments" },
        { "no line feed (CR line ends)", "CS=811c9dc5\rL0=x\r", Result::refused, "Channel 1", "Notes/Comments" },
        { "non-hex characters in the checksum are ignored", "CS=0x8DC420E1" + known.substr (known.find ("\r\n")),
          Result::loaded, "Kick", "Notes/Comments" },
        { "L9=x changes nothing, Lx=y sets channel 0", "CS=c77e21df\r\n" + oddLines, Result::loaded, "y", "two" },
        { "a line after a lone CR, before the first line feed, is covered by no checksum: not read",
          [&] { auto t = withChecksum ("N2=two\r\n"); return t.replace (t.find ("\r\n"), 2, "\rL0=evil\n"); }(),
          Result::loaded, "Channel 1", "two" },

        // A checksum that fits, but texts that no store could keep: the whole file is refused.
        { "overlong forms, 58 bytes", "CS=203c23d6\r\nL0=" + overlong + "\r\n", Result::refused, "Channel 1", "Notes/Comments" },
        { "a lone byte that is not UTF-8", withChecksum ("N2=ok\r\nL0=caf\xe9\r\n"), Result::refused, "Channel 1", "Notes/Comments" },
        { "a zero byte", withChecksum (std::string ("L0=a\0b\r\n", 8)), Result::refused, "Channel 1", "Notes/Comments" },
        { "a store key in the notes", withChecksum ("L0=ok\r\nN2=see Rack 2 Data here\r\n"), Result::refused, "Channel 1", "Notes/Comments" },
        { "a label one byte too long", withChecksum ("L0=ok\r\nL2=" + std::string (FieldText::longestBytes + 1, 'x') + "\r\n"),
          Result::refused, "Channel 1", "Notes/Comments" },
        { "the longest label, non-ASCII", withChecksum ("L0=" + std::string (FieldText::longestBytes - 2, 'x') + "\xc3\xa9\r\n"),
          Result::loaded, std::string (FieldText::longestBytes - 2, 'x') + "\xc3\xa9", "Notes/Comments" },
        { "a byte-order mark before the first line", "\xef\xbb\xbf" + withChecksum ("L0=Kick\r\n"), Result::loaded, "Kick", "Notes/Comments" },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        TemporaryFolder temp;
        RackLabelFile files (temp.folder);
        // Each case gets a fresh folder and model, so no case's read-once record or texts reach
        // the next.
        writeFile (files.fileFor (mac), testCase.content);

        RackModel model;
        model.user().texts (0).macAddress = mac;
        bool fieldsRefresh = false;

        EXPECT_EQ (files.loadRackFile (model, 0, fieldsRefresh), testCase.result);
        EXPECT_EQ (model.rack (0).channelLabel[0].toStdString(), testCase.label0);
        EXPECT_EQ (model.rack (0).channelNotes[2], testCase.notes2);
        // No case writes channel 7, so it must always keep its start text, whether the file is
        // refused or partly applied.
        EXPECT_EQ (model.rack (0).channelLabel[7], "Channel 8");
        EXPECT_FALSE (fieldsRefresh);   // slot 0 is not the selected rack
    }
}

TEST (RackLabelFile, AFolderInPlaceOfTheFileIsNoFile)
{
    TemporaryFolder temp;
    RackLabelFile files (temp.folder);
    // A folder at the file's own path must count as no file, not as a damaged one.
    files.fileFor (mac).createDirectory();

    RackModel model;
    model.user().texts (0).macAddress = mac;
    bool fieldsRefresh = false;

    EXPECT_EQ (files.loadRackFile (model, 0, fieldsRefresh), RackLabelFile::LoadResult::noFile);
    EXPECT_TRUE (labelsAreStartTexts (model.rack (0)));
}

TEST (RackLabelFile, FailedSaveIsReportedAndKeepsTheOldFile)
{
    TemporaryFolder temp;
    RackModel model;
    model.user().texts (0).macAddress = mac;
    setKnownTexts (model.user().texts (0));

    // The data folder cannot be made: a plain file stands in its place.
    const auto blocker = temp / "plain-file";
    blocker.replaceWithText ("x");
    // The data folder path is taken by a plain file, so the save cannot create the folder and must
    // report failure.
    EXPECT_FALSE (RackLabelFile (blocker).saveRackFile (model, 0));

    // Writing fails part way (as on a full disk): the old file stays whole and still loads.
    RackLabelFile files (temp.folder);
    writeFile (files.fileFor (mac), knownFile);
    // 100 copies of "long label " make 1100 bytes, well over the 200-byte limit set below, so the
    // write must fail part way.
    model.user().texts (0).channelLabel[0] = juce::String::repeatedString ("long label ", 100);

    if (! FileSizeLimit::available)
        GTEST_SKIP() << FileSizeLimit::whyUnavailable;

    {
        // The limit lasts only for this block and is lifted before the old file is read back.
        const FileSizeLimit limit (200);
        EXPECT_FALSE (files.saveRackFile (model, 0));
    }

    // A failed save must leave the previous file byte for byte and no hidden file behind.
    EXPECT_EQ (asString (bytesOfFile (files.fileFor (mac))), knownFile);
    EXPECT_EQ (hiddenFilesIn (temp.folder), 0);
}

TEST (RackLabelFile, SaveIntoReadOnlyFolderKeepsTheOldFile)
{
   #if JUCE_WINDOWS
    GTEST_SKIP() << "a Windows folder's read-only attribute does not stop files being made in it; "
                    "FailedSaveIsReportedAndKeepsTheOldFile covers the failure";
   #else
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root, which may write into read-only folders; "
                        "FailedSaveIsReportedAndKeepsTheOldFile covers the failure";
   #endif

    TemporaryFolder temp;
    RackLabelFile files (temp.folder);
    writeFile (files.fileFor (mac), knownFile);
    RackModel model;
    model.user().texts (0).macAddress = mac;

    // The folder is made writable again before the checks, so a failing expectation cannot leave
    // behind a read-only folder that the TemporaryFolder cannot remove.
    temp.folder.setReadOnly (true);
    const bool saved = files.saveRackFile (model, 0).ok();
    temp.folder.setReadOnly (false);

    EXPECT_FALSE (saved);
    EXPECT_EQ (asString (bytesOfFile (files.fileFor (mac))), knownFile);
}
