// Randomised inputs for the store loader and the label-file loader: mutated real files and plain
// noise, with a fixed seed and a bounded count, so every run (including the sanitizer builds) sees the
// same cases. The store loader is also compared with a slow, literal reading of its steps on
// juce::String character operations, which shows that its one-pass key index finds the same texts.
// (The libFuzzer targets under fuzz/ search much further; these cases run with every test run.)

#include "files/RackLabelFile.h"
#include "files/StoreFile.h"
#include "model/FieldText.h"
#include "model/OutsideText.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace
{
    // The pool holds an empty MAC, two lowercase MACs and one uppercase MAC. The uppercase one has
    // the same digits as the second, so matching sees a case difference as well as empty slots.
    const juce::String macPool[] = { "", "00:11:22:33:44:55", "0a:1b:2c:3d:4e:5f", "0A:1B:2C:3D:4E:5F", "ff:ff:ff:ff:ff:01" };

    // Pieces of store and label-file syntax: keys, begin and end markers, line ends, a truncated
    // and an invalid UTF-8 sequence, and checksum and label lines. Inserted at random, they make
    // mutations reach the parsers' key paths far more often than random bytes would.
    const char* const fragments[] = {
        "ZAR store format 1.1", "Rack 3 Mac Address ", "Rack 0 Mac Address \r\n", "Rack 7 Data ", "Rack 2 Data 7 ",
        "Rack 1 <#Label 2 Begin#> ", "<#Rack 1 Label 2 End#>", "Rack 0 <#Notes 7 Begin#> ", "<#Rack 0 Notes 7 End#>",
        "00:11:22:33:44:55", "0a:1b:2c:3d:4e:5f", "\r\n", "\n", "\r", " ", "99 ", "50 ", "\xc3\xa9", "\xff", "\xe2\x82",
        "CS=", "CS=0\r\n", "L", "N", "=", "L9=x\r\n", "Lx=y\r\n", "N7=", "-1", "<#", "#>",
    };

    struct Fuzzer
    {
        // The fixed seed gives every run, on every build, the same sequence of cases.
        std::mt19937 random { 20261213u };

        // Returns a uniform value in 0..n-1. n must be at least 1.
        int below (int n) { return std::uniform_int_distribution<int> (0, n - 1) (random); }

        char randomByte()
        {
            static const char common[] = "0123456789 RackMcDtLbNo<#>:\r\n=";
            // One byte in four is any of the 256 values. The rest come from the characters of
            // store syntax, and sizeof - 1 leaves out the array's closing zero.
            return below (4) == 0 ? (char) below (256) : common[below ((int) sizeof (common) - 1)];
        }

        juce::String randomText (int maxLength)
        {
            juce::String text;
            // Makes up to maxLength pieces. One in six is a whole fragment, so the text can be
            // longer than maxLength characters.
            for (int n = below (maxLength + 1); --n >= 0;)
                text += below (6) == 0 ? juce::String (fragments[below ((int) std::size (fragments))])
                                       : juce::String::charToString ((juce::juce_wchar) "abc XYZ-_/.*()0189"[below (18)]);
            return text;
        }

        void fillRandomRacks (RackModel& model)
        {
            for (int r = 0; r < rackSlotCount; ++r)
            {
                model.user().texts (r).macAddress = macPool[below ((int) std::size (macPool))];

                for (int c = 0; c < channelCount; ++c)
                {
                    if (below (3) == 0) model.user().texts (r).channelLabel[c] = randomText (12);
                    if (below (3) == 0) model.user().texts (r).channelNotes[c] = randomText (12);
                }

                for (int p = 0; p < Param::channelParameterCount; ++p)
                    model.reports (r).applyReported (p, below (4) == 0 ? below (600) - 300 : below (StoreFile::valueLimit (p) + 1));
            }
        }

        std::string mutated (std::string bytes)
        {
            for (int n = 1 + below (8); --n >= 0;)
            {
                // The position can equal the size, so inserts may also append at the end.
                const auto at = bytes.empty() ? 0 : (size_t) below ((int) bytes.size() + 1);

                switch (below (6))
                {
                    // There are six mutations: overwrite one byte, insert a fragment, erase up to
                    // 39 bytes, repeat up to 199 bytes in place, cut the text off, or insert 1..4
                    // copies of one random byte.
                    case 0: if (at < bytes.size()) bytes[at] = randomByte(); break;
                    case 1: bytes.insert (at, fragments[below ((int) std::size (fragments))]); break;
                    case 2: bytes.erase (at, (size_t) below (40)); break;
                    case 3: bytes.insert (at, bytes.substr (at, (size_t) below (200))); break;
                    case 4: bytes.resize (at); break;
                    default: bytes.insert (at, (size_t) 1 + (size_t) below (4), randomByte()); break;
                }
            }

            return bytes;
        }

        std::string noise (int maxLength)
        {
            std::string bytes;
            for (int n = below (maxLength + 1); --n >= 0;)
                bytes += below (8) == 0 ? std::string (fragments[below ((int) std::size (fragments))]) : std::string (1, randomByte());
            return bytes;
        }
    };

    // Writes the file without syncing it to disk (the framework's replaceWithData deletes the file
    // for no bytes).
    void writeBytes (const juce::File& file, const std::string& bytes)
    {
        // juce::FileOutputStream appends to an existing file, so the old file is deleted first to
        // make the new bytes the whole content.
        file.deleteFile();
        juce::FileOutputStream (file).write (bytes.data(), bytes.size());
    }

    // A record read literally: the text after its begin marker up to the first line end or store key
    // (less the "<#" of an end marker), cut to the longest kept text at a character boundary.
    juce::String literalRecord (const juce::String& rest)
    {
        // For example, in "abc<#Rack 1 Label 2 End#>" the key "Rack 1 " starts at 5. The "<#"
        // before it moves the end to 3, which gives "abc". A line end before any key ends the
        // record there.
        int end = rest.length();

        for (const auto* lineEnd : { "\r", "\n" })
            if (rest.contains (lineEnd))
                end = std::min (end, rest.indexOf (lineEnd));

        for (int k = 0; k < rackSlotCount; ++k)
        {
            const int key = rest.indexOf ("Rack " + juce::String (k) + " ");

            if (key >= 0 && key < end)
                end = key >= 2 && rest.substring (key - 2, key) == "<#" ? key - 2 : key;
        }

        // A text of at most longestBytes bytes has at most that many characters, so this first cut
        // is safe. Whole characters are then dropped until the UTF-8 size fits.
        auto record = rest.substring (0, std::min (end, (int) FieldText::longestBytes));

        while (record.getNumBytesAsUTF8() > FieldText::longestBytes)
            record = record.dropLastCharacters (1);

        return record;
    }

    // The loader's steps read literally, with the framework's string operations on characters.
    bool literalLoad (RackModel& model, const juce::String& t)
    {
        // Without the format line anywhere in the text, the whole load fails.
        if (! t.contains ("ZAR store format 1.1"))
            return false;

        for (int k = 0; k < rackSlotCount; ++k)
        {
            const auto rack = "Rack " + juce::String (k);
            const auto macKey = rack + " Mac Address ";
            const int macAt = t.indexOf (macKey);

            // Every rack slot key needs its Mac Address key. One missing key fails the load.
            if (macAt < 0)
                return false;

            const auto r = t.substring (macAt + macKey.length());

            // A '\n' right after one character means an empty MAC line ("Rack 0 Mac Address
            // \r\n"). That rack is skipped entirely, data included.
            if (r.length() > 1 && r[1] == '\n')
                continue;

            // A MAC text is 17 characters long. It is matched exactly, case included, against the
            // model's slots in order.
            const auto m = r.substring (0, 17);
            int target = -1;

            for (int s = 0; s < rackSlotCount && target < 0; ++s)
                if (model.rack (s).macAddress == m)
                    target = s;

            // A matched rack takes every label and note whose begin and end markers both appear
            // somewhere in the text.
            if (target >= 0)
            {
                for (int c = 0; c < channelCount; ++c)
                {
                    for (const auto* kind : { "Label", "Notes" })
                    {
                        const auto b = rack + " <#" + kind + " " + juce::String (c) + " Begin#> ";
                        const auto e = "<#" + rack + " " + kind + " " + juce::String (c) + " End#>";

                        if (t.contains (b) && t.contains (e))
                        {
                            const auto text = literalRecord (t.fromFirstOccurrenceOf (b, false, false));
                            (juce::String (kind) == "Label" ? model.user().texts (target).channelLabel[c] : model.user().texts (target).channelNotes[c]) = text;
                        }
                    }
                }
            }
            else
            {
                // An unmatched rack takes its values into the highest-numbered slot with an empty
                // MAC, or into noRack if there is none. Its texts are not loaded.
                target = noRack;

                for (int s = rackSlotCount; --s >= 0 && target == noRack;)
                    if (model.rack (s).macAddress.isEmpty())
                        target = s;
            }

            const auto dataKey = rack + " Data ";
            const int dataAt = t.indexOf (dataKey);

            if (dataAt < 0)
                return false;

            // Three characters per parameter: two digits and a separator.
            const auto d = t.substring (dataAt + dataKey.length(), dataAt + dataKey.length() + 240);

            for (int p = 0; p < Param::channelParameterCount; ++p)
            {
                const auto code1 = (std::uint32_t) (3 * p < d.length() ? d[3 * p] : 0);
                const auto code2 = (std::uint32_t) (3 * p + 1 < d.length() ? d[3 * p + 1] : 0);
                // For "01": 10 × 48 + 49 − 16 = 513, and 513 & 0xff = 1. Any two digits a, b give
                // 10a + b + 512, whose low byte is 10a + b. Missing characters count as 0.
                const int v = (std::int8_t) ((10 * code1 + code2 - 16) & 0xff);

                // A value outside 0..valueLimit(p) is skipped, and the model keeps what it had.
                if (v >= 0 && v <= StoreFile::valueLimit (p))
                    model.user().setValue (p, v, target);
            }
        }

        return true;
    }

    void expectSameModels (const RackModel& a, const RackModel& b)
    {
        // Values, texts and change flags are compared for every rack index. Assertions here end
        // only this helper, which is why callers check HasFatalFailure afterwards.
        for (int r = 0; r < rackIndexCount; ++r)
        {
            for (int c = 0; c < channelCount; ++c)
            {
                ASSERT_EQ (a.rack (r).channelLabel[c], b.rack (r).channelLabel[c]) << "rack " << r << " label " << c;
                ASSERT_EQ (a.rack (r).channelNotes[c], b.rack (r).channelNotes[c]) << "rack " << r << " notes " << c;
            }

            for (int p = 0; p < Param::valueCount; ++p)
                ASSERT_EQ (a.rack (r).values[p], b.rack (r).values[p]) << "rack " << r << " value " << p;

            for (int k = 0; k < flagSlotCount; ++k)
                ASSERT_EQ (a.changeFlag (r, k), b.changeFlag (r, k));
        }
    }

    // Fills each slot's MAC from the given generator and selects a rack. Generators built from the
    // same seed therefore prepare identical models.
    void prepareLoadingModel (Fuzzer& fuzzer, RackModel& model, int selected)
    {
        for (int s = 0; s < rackSlotCount; ++s)
            model.user().texts (s).macAddress = macPool[fuzzer.below ((int) std::size (macPool))];

        model.user().selectRack (selected);
    }
}

TEST (FileLoaderFuzz, StoreLoaderMatchesItsStepsOnMutatedAndRandomInput)
{
    Fuzzer fuzzer;
    TemporaryFolder temp;
    const auto file = temp / "fuzz.bin";
    int loaded = 0;
    constexpr int runs = 1500;

    for (int run = 0; run < runs; ++run)
    {
        std::string bytes;

        // One run in ten uses plain noise. The others save a random model as a store and then
        // mutate the bytes.
        if (fuzzer.below (10) == 0)
        {
            bytes = fuzzer.noise (3000);
        }
        else
        {
            RackModel source;
            fuzzer.fillRandomRacks (source);
            bytes = fuzzer.mutated (asString (StoreFile::bytesOf (source)));
        }

        // One run in three loads with no rack selected.
        const int selected = fuzzer.below (3) == 0 ? noRack : fuzzer.below (rackSlotCount);

        RackModel model;
        // A seed is drawn on every run, whether or not the literal check follows, so the main
        // sequence does not depend on which checks run.
        const auto seed = fuzzer.random();
        Fuzzer macs { std::mt19937 (seed) };
        prepareLoadingModel (macs, model, selected);
        const bool result = StoreFile::loadBytes (model, bytes, nullptr).ok();

        // The literal reading is slow (it scans the text for every key), so only every fifth run.
        if (run % 5 == 0)
        {
            RackModel literal;
            Fuzzer sameMacs { std::mt19937 (seed) };
            prepareLoadingModel (sameMacs, literal, selected);
            // Both readings must agree on success as well as on the resulting model. The literal
            // reading takes the bytes as text through OutsideText::lenient.
            ASSERT_EQ (result, literalLoad (literal, OutsideText::lenient (bytes))) << "run " << run;
            expectSameModels (model, literal);

            // A failed assertion inside expectSameModels returns only from that helper. Checking
            // here stops the test and prints the failing bytes.
            if (HasFatalFailure())
                FAIL() << "run " << run << ": " << bytes;
        }

        // Now and then through a real file.
        if (run % 10 == 0)
        {
            writeBytes (file, bytes);
            RackModel fromFile;
            Fuzzer sameMacs { std::mt19937 (seed) };
            prepareLoadingModel (sameMacs, fromFile, selected);
            // Loading from a file on disk must give the same result and model as loading the same
            // bytes from memory.
            ASSERT_EQ (StoreFile::load (fromFile, file, nullptr).ok(), result);
            expectSameModels (fromFile, model);
        }

        loaded += result ? 1 : 0;
    }

    // The mutations must leave enough stores whole for the loading paths to be exercised too.
    EXPECT_GT (loaded, runs / 10);
}

TEST (FileLoaderFuzz, LabelFileLoaderOnMutatedAndRandomInput)
{
    Fuzzer fuzzer;
    TemporaryFolder temp;
    const juce::String mac = "00:11:22:33:44:55";
    int loaded = 0;
    constexpr int runs = 1500;

    for (int run = 0; run < runs; ++run)
    {
        RackModel source;
        fuzzer.fillRandomRacks (source);
        // The starting bytes are the label file for rack 0 of a random model.
        auto bytes = asString (RackLabelFile::contentsFor (source.rack (0)));

        switch (fuzzer.below (3))
        {
            case 0: bytes = fuzzer.mutated (bytes); break;
            case 1: bytes = fuzzer.noise (400); break;
            default:
            {
                // A damaged body under a checksum that fits it, so that its lines are read.
                auto body = fuzzer.mutated (bytes.substr (bytes.find ('\n') + 1));
                // The first line, the checksum, is dropped. If there is no '\n', npos + 1 is 0 and
                // the whole text counts as body. A fresh checksum over the mutated body means the
                // damaged lines reach the parser instead of failing the checksum.
                bytes = "CS=" + juce::String::toHexString (RackLabelFile::checksum (body.data(), body.size())).toStdString() + "\r\n" + body;
                break;
            }
        }

        RackLabelFile files (temp.folder);
        // The file is named from the MAC, and the model below gives that MAC to one random slot.
        writeBytes (files.fileFor (mac), bytes);

        RackModel model;
        const int slot = fuzzer.below (rackSlotCount);
        model.user().texts (slot).macAddress = mac;
        // The selected rack is drawn separately and often differs from the loaded slot.
        model.user().selectRack (fuzzer.below (rackIndexCount));
        bool fieldsRefresh = false;

        const auto result = files.loadRackFile (model, slot, fieldsRefresh);
        ASSERT_TRUE (result == RackLabelFile::LoadResult::loaded || result == RackLabelFile::LoadResult::refused) << "run " << run;
        // A refresh is asked for only when the load succeeded into the rack that is currently
        // selected.
        EXPECT_EQ (fieldsRefresh, result == RackLabelFile::LoadResult::loaded && slot == model.selectedRack());

        // Only the slot's own texts may change, and nothing is marked for sending.
        RackModel untouched;
        for (int r = 0; r < rackIndexCount; ++r)
        {
            for (int c = 0; c < channelCount; ++c)
            {
                // A refused load must leave every text at the default of a fresh model, and so
                // must every other rack. A file load never sets a change flag.
                if (r != slot || result != RackLabelFile::LoadResult::loaded)
                {
                    ASSERT_EQ (model.rack (r).channelLabel[c], untouched.rack (r).channelLabel[c]) << "run " << run;
                    ASSERT_EQ (model.rack (r).channelNotes[c], untouched.rack (r).channelNotes[c]) << "run " << run;
                }
            }

            for (int k = 0; k < flagSlotCount; ++k)
                ASSERT_EQ (model.changeFlag (r, k), 0);
        }

        loaded += result == RackLabelFile::LoadResult::loaded ? 1 : 0;
    }

    EXPECT_GT (loaded, runs / 10);
}

// Large inputs load in one pass, and no record grows past the longest kept text; the timings per size
// are printed by build/bin/bench-file-load.
TEST (FileLoaderFuzz, TenMegabyteInputsLoad)
{
    // 10 << 20 is 10,485,760 bytes.
    constexpr int tenMegabytes = 10 << 20;
    const juce::String mac = "00:11:22:33:44:55";

    // A store whose first label is 10 MB, and one whose keys come after 10 MB of near misses.
    {
        RackModel source;
        source.user().texts (0).macAddress = mac;
        source.user().texts (0).channelLabel[0] = juce::String::repeatedString ("x", tenMegabytes);
        source.reports (0).applyReported (Param::micGain + 3, 42);

        RackModel model;
        // The source saves from slot 0, but the model has the MAC in slot 4, so the records must
        // follow the MAC.
        model.user().texts (4).macAddress = mac;
        model.user().selectRack (4);
        ASSERT_TRUE (StoreFile::loadBytes (model, asString (StoreFile::bytesOf (source)), nullptr));
        // The 10 MB label keeps only its first longestBytes characters, and the data line after it
        // is still read.
        EXPECT_EQ (model.rack (4).channelLabel[0], juce::String::repeatedString ("x", (int) FieldText::longestBytes));
        EXPECT_EQ (model.rack (4).values[Param::micGain + 3], 42);
    }

    {
        // Each 45-character repeat nearly matches a begin and an end marker ("Begin#<", and "End#"
        // with no ">"). About 10 MB of these must be passed over before the real keys.
        auto text = "ZAR store format 1.1\r\n" + juce::String::repeatedString ("RRack 0 <#Label 0 Begin#<#Rack 1 Label 0 End#", tenMegabytes / 45);
        text << "<#Rack 0 Label 0 End#>";

        for (int k = 0; k < rackSlotCount; ++k)
            text << "Rack " << k << " Mac Address " << mac << "\r\nRack " << k << " Data 01 \r\n";

        RackModel model;
        model.user().texts (0).macAddress = mac;
        model.user().selectRack (0);
        EXPECT_TRUE (StoreFile::loadBytes (model, text.toStdString(), nullptr));
        EXPECT_EQ (model.rack (0).values[Param::micGain + 0], 1);
    }

    // Label files of 10 MB: many short lines load; one 10 MB label is refused, as no store could hold it.
    for (const auto& [body, result] : { std::pair { juce::String::repeatedString ("L1=x\r\n", tenMegabytes / 6).toStdString(),
                                                    RackLabelFile::LoadResult::loaded },
                                        std::pair { "L0=" + std::string ((size_t) tenMegabytes, 'y') + "\r\nN0=n\r\n",
                                                    RackLabelFile::LoadResult::refused } })
    {
        TemporaryFolder temp;
        RackLabelFile files (temp.folder);
        // The checksum is computed over each body, so the outcome is decided by the body's size
        // and not by a checksum mismatch.
        const auto bytes = "CS=" + juce::String::toHexString (RackLabelFile::checksum (body.data(), body.size())).toStdString() + "\r\n" + body;
        files.fileFor (mac).replaceWithData (bytes.data(), bytes.size());

        RackModel model;
        model.user().texts (2).macAddress = mac;
        bool fieldsRefresh = false;
        EXPECT_EQ (files.loadRackFile (model, 2, fieldsRefresh), result);
        EXPECT_EQ (model.rack (2).channelLabel[1], result == RackLabelFile::LoadResult::loaded ? "x" : "Channel 2");
    }
}
