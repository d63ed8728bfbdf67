#include "files/FileWriting.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

TEST (FileWriting, LineFeedsBecomeCrLfExactlyOnce)
{
    const std::pair<const char*, const char*> cases[] = {
        { "a\nb\n", "a\r\nb\r\n" },
        { "a\r\nb", "a\r\nb" },          // already CR LF
        { "a\rb\r", "a\rb\r" },          // a lone CR stays
        { "\n\n", "\r\n\r\n" },
        { "", "" },
    };

    for (const auto& [text, bytes] : cases)
        EXPECT_EQ (asString (FileWriting::withCrLf (text)), bytes) << text;

    // Every other byte passes as it is: no byte-order mark, no change of encoding.
    EXPECT_EQ (asString (FileWriting::withCrLf (std::string_view ("\xc3\xa9\0\xff\n", 5))), std::string ("\xc3\xa9\0\xff\r\n", 6));
}

TEST (FileWriting, ReplacesOrCreatesTheFileAndLeavesNoTemporaryFile)
{
    TemporaryFolder temp;
    const auto file = temp / "target.txt";

    ASSERT_TRUE (FileWriting::replaceContent (file, bytesOfText ("first")));
    ASSERT_TRUE (FileWriting::replaceContent (file, bytesOfText ("2nd")));
    EXPECT_EQ (asString (bytesOfFile (file)), "2nd");

    ASSERT_TRUE (FileWriting::replaceContent (file, {}));
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 0);

    EXPECT_EQ (hiddenFilesIn (temp.folder), 0);
}

TEST (FileWriting, AFolderAtTheTargetIsAFailure)
{
    TemporaryFolder temp;
    const auto target = temp / "folder";
    target.getChildFile ("inside").create();

    const auto written = FileWriting::replaceContent (target, bytesOfText ("x"));
    EXPECT_FALSE (written);
    EXPECT_TRUE (written.reason().contains ("could not be moved over " + target.getFullPathName() + ": ")) << written.reason();
    EXPECT_TRUE (target.getChildFile ("inside").existsAsFile());
    EXPECT_EQ (hiddenFilesIn (temp.folder), 0);
}

// A target in use by a writer, or marked read-only: POSIX swaps the directory entry all the same; Windows
// refuses where the writer does not share the file for deletion, and for read-only files (Wine replaces
// those). Whichever happens, the target holds all of the old bytes or all of the new, as the result says,
// and no temporary file stays behind.
TEST (FileWriting, ATargetInUseOrReadOnlyIsReplacedWholeOrLeftAsItWas)
{
    TemporaryFolder temp;
    const auto inUse = temp / "in-use.txt";
    const auto readOnly = temp / "read-only.txt";
    ASSERT_TRUE (FileWriting::replaceContent (inUse, bytesOfText ("old")));
    ASSERT_TRUE (FileWriting::replaceContent (readOnly, bytesOfText ("old")));

    bool inUseReplaced = false;
    {
        juce::FileOutputStream writer (inUse);
        ASSERT_TRUE (writer.openedOk());
        inUseReplaced = FileWriting::replaceContent (inUse, bytesOfText ("new")).ok();
    }

    ASSERT_TRUE (readOnly.setReadOnly (true));
    const bool readOnlyReplaced = FileWriting::replaceContent (readOnly, bytesOfText ("new")).ok();
    readOnly.setReadOnly (false);

    EXPECT_EQ (asString (bytesOfFile (inUse)), inUseReplaced ? "new" : "old");
    EXPECT_EQ (asString (bytesOfFile (readOnly)), readOnlyReplaced ? "new" : "old");
   #if JUCE_WINDOWS
    EXPECT_FALSE (inUseReplaced) << "the writer does not share the file for deletion";
   #else
    EXPECT_TRUE (inUseReplaced && readOnlyReplaced);
   #endif
    EXPECT_EQ (hiddenFilesIn (temp.folder), 0);
}
