/*
 * Checks the two text gates between outside bytes and stored fields. OutsideText tells standard
 * UTF-8 from every other form, turns bytes into a juce::String with bad sequences replaced, and
 * cuts bytes at a character boundary. FieldText decides which strings a field may keep and finds
 * store keys inside text. The last test ties the gates to the files: every text FieldText keeps
 * must come back unchanged through StoreFile and RackLabelFile, so a change to either gate or
 * either format that loses a kept text fails here.
 */
#include "files/RackLabelFile.h"
#include "files/StoreFile.h"
#include "model/FieldText.h"
#include "model/OutsideText.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{
    // The UTF-8 bytes of U+FFFD, the replacement character that lenient decoding puts in place of
    // bad bytes.
    const std::string fffd = "\xef\xbf\xbd";
}

TEST (OutsideText, StandardUtf8PassesAndEveryOtherFormIsReplaced)
{
    struct Case { const char* what; std::string bytes; std::string lenient; };
    // The expected counts show the replacement rule. Each byte of an invalid sequence gets its own
    // replacement: the three-byte surrogate gives three, and the overlong three- and four-byte
    // pair gives seven. A valid start cut short, by the end or by a new character, gets one
    // replacement for all of its bytes. A zero byte is not standard.
    const Case cases[] = {
        { "empty", "", "" },
        { "ASCII", "Kick In", "Kick In" },
        { "two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8" },
        { "the edges: U+007F, U+0080, U+D7FF, U+E000, U+FFFF, U+10FFFF",
          "\x7f\xc2\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf", "\x7f\xc2\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf" },
        { "overlong A", "\xc1\x81", fffd + fffd },
        { "overlong three and four bytes", "\xe0\x81\x81\xf0\x80\x81\x81", fffd + fffd + fffd + fffd + fffd + fffd + fffd },
        { "surrogate", "\xed\xa0\x80", fffd + fffd + fffd },
        { "past U+10FFFF", "\xf4\x90\x80\x80", fffd + fffd + fffd + fffd },
        { "lead bytes that never start a character", "\xf5\xfe\xff", fffd + fffd + fffd },
        { "a stray continuation byte", "a\x80z", "a" + fffd + "z" },
        { "a cut character: one replacement for its whole start", "a\xe2\x82", "a" + fffd },
        { "a cut character before ASCII", "\xf0\x9f\x8e" "b", fffd + "b" },
        { "a zero byte", std::string ("a\0b", 3), "a" + fffd + "b" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A case is standard exactly when lenient decoding leaves its bytes untouched, so the
        // table needs no separate flag for it.
        const bool standard = c.bytes == c.lenient;
        EXPECT_EQ (OutsideText::isStandard (c.bytes), standard);
        EXPECT_EQ (OutsideText::strict (c.bytes).has_value(), standard);

        // The String holds exactly the bytes, and its own length agrees with them.
        const auto text = OutsideText::lenient (c.bytes);
        EXPECT_EQ (std::string (OutsideText::bytesOf (text)), c.lenient);
        EXPECT_EQ (text.getNumBytesAsUTF8(), c.lenient.size());
        EXPECT_EQ (text.toStdString(), c.lenient);
    }
}

TEST (OutsideText, CutEndsAtACharacterBoundary)
{
    const std::string text = "ab\xc3\xa9\xe2\x82\xac";   // a b é €: 1 + 1 + 2 + 3 bytes

    // cut never ends inside a character. Limit 3 falls on the second byte of é (bytes 2 and 3), so
    // it backs off to 2. Limit 6 falls inside € (bytes 4 to 6), so it keeps 4. A limit at or past
    // the length, 7 or 100, keeps the whole text.
    const std::pair<size_t, std::string> cases[] = {
        { 0, "" }, { 2, "ab" }, { 3, "ab" }, { 4, "ab\xc3\xa9" }, { 6, "ab\xc3\xa9" }, { 7, text }, { 100, text },
    };

    for (const auto& [limit, cut] : cases)
        EXPECT_EQ (std::string (OutsideText::cut (text, limit)), cut) << limit;
}

TEST (FieldText, KeepsWhatStoresAndLabelFilesGiveBack)
{
    struct Case { const char* what; juce::String text; bool kept; };
    // A text is refused when its UTF-8 is longer than longestBytes, when it holds a line break or
    // a key start as findKey finds it, or when its bytes are not standard UTF-8, even if the
    // framework made the String. Texts that only look like markup or mention Rack are kept.
    const Case cases[] = {
        { "plain", "Kick In", true },
        { "empty", "", true },
        { "non-ASCII", juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e = \xe2\x82\xac"), true },
        { "'Rack' without a section digit and a blank", "Rack 8 / Rack 7x / Rack 1", true },
        { "markup of the store that is no key", "<#Label 0 Begin#> <# #>", true },
        { "the longest", juce::String::repeatedString ("x", (int) FieldText::longestBytes), true },
        { "one byte too long", juce::String::repeatedString ("x", (int) FieldText::longestBytes + 1), false },
        { "a line feed", "a\nb", false },
        { "a carriage return", "a\rb", false },
        { "a key", "Rack 3 Data", false },
        { "an end marker", "x<#Rack 0 Label 0 End#>", false },
        // Held as the framework's own conversion leaves it: overlong, not standard.
        { "overlong bytes", juce::String::fromUTF8 ("\xc1\x81", 2), false },
        { "a surrogate the framework encoded", juce::String::charToString (0xd800), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FieldText::isKept (c.text), c.kept) << c.what;
}

TEST (FieldText, FindKeyFindsEveryKeyStart)
{
    // findKey returns the offset of the first key start, or npos. The cases show a key start as
    // Rack, a blank, a section digit and a blank, so Rack 3 at the end and Rack 3x are none. In
    // xRack 8 Rack 3 the match is at 8, and the Rack 8 at 1 is passed over.
    const std::pair<const char*, size_t> cases[] = {
        { "Rack 0 Mac Address ", 0 },
        { "<#Rack 7 Notes 7 End#>", 2 },
        { "xRack 8 Rack 3 ", 8 },
        { "Rack 3", std::string_view::npos },
        { "Rack 3x", std::string_view::npos },
        { "", std::string_view::npos },
    };

    for (const auto& [text, at] : cases)
        EXPECT_EQ (FieldText::findKey (text), at) << text;
}

// Every text the application keeps comes back unchanged from a saved store (into whichever slot the
// rack shows up in) and from a saved label file.
TEST (FieldText, KeptTextsComeBackUnchangedFromStoresAndLabelFiles)
{
    const juce::String mac = "00:11:22:33:44:55";
    // These texts press on both file formats: blanks at the edges, equals signs, a tab, markup
    // openers and closers, near-keys, a text of exactly longestBytes, non-ASCII text and the
    // replacement character itself.
    const juce::String texts[] = {
        "", " leading and trailing ", "a=b=c", "L1=x", "CS=0", juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x8e\xb8"),
        "tab\there", "Rack 8 ", juce::String::repeatedString ("y", (int) FieldText::longestBytes), "<#", "ends in <",
        "ZAR store format 1.1", "#> Begin#> ", juce::String::charToString (0xfffd), "Rack 7", "0",
    };

    // Each channel takes two texts, a label and its notes, so the array must hold exactly 2 ×
    // channelCount to fill every field.
    static_assert (std::extent_v<decltype (texts)> == 2 * channelCount);

    // Only texts FieldText keeps are expected to survive the files, so each one is checked first.
    for (const auto& text : texts)
        ASSERT_TRUE (FieldText::isKept (text)) << text;

    RackModel source;
    auto& record = source.user().texts (1);
    record.macAddress = mac;

    for (int c = 0; c < channelCount; ++c)
    {
        record.channelLabel[c] = texts[2 * c];
        record.channelNotes[c] = texts[2 * c + 1];
    }

    RackModel fromStore;
    // The source wrote slot 1 while this model knows the same MAC address in slot 6, so the store
    // must place the record by its address, not by its slot number.
    fromStore.user().texts (6).macAddress = mac;
    const auto store = StoreFile::bytesOf (source);
    ASSERT_TRUE (StoreFile::loadBytes (fromStore, { static_cast<const char*> (store.getData()), store.getSize() }, nullptr));

    RackRecord fromLabelFile;
    const auto labelFile = RackLabelFile::contentsFor (source.rack (1));
    ASSERT_EQ (RackLabelFile::loadContents ({ static_cast<const char*> (labelFile.getData()), labelFile.getSize() }, fromLabelFile),
               RackLabelFile::LoadResult::loaded);

    // Both loaded records are compared with the source field by field, so one loop covers the
    // store path and the label-file path.
    const RackRecord* const loadedRecords[] = { &fromStore.rack (6), &fromLabelFile };

    for (int c = 0; c < channelCount; ++c)
    {
        for (const auto* loaded : loadedRecords)
        {
            EXPECT_EQ (loaded->channelLabel[c], source.rack (1).channelLabel[c]) << c;
            EXPECT_EQ (loaded->channelNotes[c], source.rack (1).channelNotes[c]) << c;
        }
    }
}
