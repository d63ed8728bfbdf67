#include "setup/FileWriting.h"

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

    EXPECT_FALSE (FileWriting::replaceContent (target, bytesOfText ("x")));
    EXPECT_TRUE (target.getChildFile ("inside").existsAsFile());
    EXPECT_EQ (hiddenFilesIn (temp.folder), 0);
}
