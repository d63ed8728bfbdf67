/*
 * Keeps each rack's channel labels and notes in a small text file in the data folder, named after
 * the rack's MAC address. contentsFor writes one L line and one N line per channel with CRLF
 * endings, and puts a CS line holding the hex checksum of those body bytes first. loadRackFile
 * reads a MAC's file at most once per run, refuses it unless that checksum matches the bytes after
 * the first line feed, then hands the lines to applyLines. saveRackFile writes the same contents
 * through FileWriting::replaceContent.
 */
#include "setup/RackLabelFile.h"

#include "setup/FileWriting.h"

#include <algorithm>
#include <string_view>

namespace
{
    // The decimal number at the start of the text (after blanks, with an optional minus sign); 0 when
    // there is none. Large numbers stop growing at 1000: they are out of the channel range anyway.
    int leadingNumber (const juce::String& text)
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';

        if (negative)
            ++p;

        int number = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
            number = std::min (number * 10 + (int) (*p - '0'), 1000);

        return negative ? -number : number;
    }

    // Applies the lines after the first: "L"n"=" text sets label n, "N"n"=" text sets notes n.
    void applyLines (RackRecord& rack, const juce::StringArray& lines)
    {
        for (int i = 1; i < lines.size(); ++i)
        {
            const auto& line = lines[i];

            if (! line.containsChar ('='))
                continue;

            const auto key = line.upToFirstOccurrenceOf ("=", false, false);
            const auto value = line.fromFirstOccurrenceOf ("=", false, false);
            // "L5=Kick" gives key "L5", value "Kick" and channel 5. The value keeps every later
            // '=', and a key whose letter is neither L nor N changes nothing.
            const int channel = leadingNumber (key.substring (1));

            if (channel < 0 || channel >= channelCount)
                continue;

            if (key.startsWithChar ('L'))
                rack.channelLabel[channel] = value;
            else if (key.startsWithChar ('N'))
                rack.channelNotes[channel] = value;
        }
    }
}

RackLabelFile::RackLabelFile (juce::File dataFolder) : folder (std::move (dataFolder))
{
}

juce::String RackLabelFile::fileNameFor (const juce::String& mac)
{
    // Colons in the MAC become underscores, so "00:1A" appears as "00_1A" in the name.
    return "Tarn2260ZARapp_" + mac.replaceCharacter (':', '_') + ".last";
}

juce::File RackLabelFile::fileFor (const juce::String& mac) const
{
    return folder.getChildFile (fileNameFor (mac));
}

std::uint32_t RackLabelFile::checksum (const void* data, size_t size)
{
    auto hash = 0x811c9dc5u;

    for (size_t i = 0; i < size; ++i)
    {
        // Bytes are read as signed and sign-extended, so 0xC3 is XORed in as 0xFFFFFFC3. Saving
        // and loading both go through this function, so a saved file hashes the same when read
        // back.
        const auto byte = static_cast<const std::int8_t*> (data)[i];
        hash ^= static_cast<std::uint32_t> (static_cast<std::int32_t> (byte));
        hash *= 0x01000193u;
    }

    return hash;
}

juce::MemoryBlock RackLabelFile::contentsFor (const RackRecord& rack)
{
    juce::MemoryOutputStream body;

    for (int c = 0; c < channelCount; ++c)
    {
        body << "L" << c << "=" << rack.channelLabel[c] << "\n";
        body << "N" << c << "=" << rack.channelNotes[c] << "\n";
    }

    // The sum covers the body exactly as written, CRLF included, which is what loadRackFile hashes
    // after the first line feed.
    const auto bodyBytes = FileWriting::withCrLf (body.toString());
    const auto sum = checksum (bodyBytes.getData(), bodyBytes.getSize());

    auto contents = FileWriting::withCrLf ("CS=" + juce::String::toHexString (sum) + "\n");
    contents.append (bodyBytes.getData(), bodyBytes.getSize());
    return contents;
}

RackLabelFile::LoadResult RackLabelFile::loadRackFile (RackModel& model, int rack, bool& fieldsRefresh)
{
    const auto mac = model.rack (rack).macAddress;

    // An empty MAC has no file name to look for.
    if (mac.isEmpty() || loadedMacs.contains (mac))
        return LoadResult::skipped;

    // Whatever happens below, the file is looked for only once per run.
    loadedMacs.add (mac);
    folder.createDirectory();
    const auto file = fileFor (mac);

    if (! file.existsAsFile())
        return LoadResult::noFile;

    const auto text = file.loadFileAsString();
    juce::StringArray lines;
    lines.addLines (text);

    if (lines.size() < 2 || ! lines[0].startsWith ("CS="))
        return LoadResult::refused;

    const auto expected = static_cast<std::uint32_t> (lines[0].substring (3).getHexValue32());
    const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    const auto firstLineFeed = bytes.find ('\n');

    if (firstLineFeed == std::string_view::npos)
        return LoadResult::refused;

    // Hashing starts after the first '\n', so the CR that ends the CS line stays outside the sum,
    // as in contentsFor.
    const auto checked = bytes.substr (firstLineFeed + 1);

    if (checksum (checked.data(), checked.size()) != expected)
        return LoadResult::refused;

    applyLines (model.user().texts (rack), lines);

    // The flag is only set here, never cleared.
    if (rack == model.selectedRack())
        fieldsRefresh = true;

    return LoadResult::loaded;
}

bool RackLabelFile::saveRackFile (const RackModel& model, int rack) const
{
    const auto& record = model.rack (rack);

    // A rack without a MAC has no file and counts as saved.
    if (record.macAddress.isEmpty())
        return true;

    return folder.createDirectory().wasOk()
        && FileWriting::replaceContent (fileFor (record.macAddress), contentsFor (record));
}
