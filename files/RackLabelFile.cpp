#include "files/RackLabelFile.h"

#include "files/FileWriting.h"
#include "model/FieldText.h"
#include "model/OutsideText.h"

#include <algorithm>
#include <optional>
#include <string>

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

    // The texts that the lines after the first set (given without the first): "L"n"=" text sets label n, "N"n"=" text sets notes
    // n; a later line for the same text wins. False when one of them is a text the application does not
    // keep.
    struct LineTexts
    {
        std::optional<juce::String> labels[channelCount], notes[channelCount];
    };

    bool readLines (const juce::StringArray& lines, LineTexts& texts)
    {
        for (const auto& line : lines)
        {

            if (! line.containsChar ('='))
                continue;

            const auto key = line.upToFirstOccurrenceOf ("=", false, false);
            const auto value = line.fromFirstOccurrenceOf ("=", false, false);
            const int channel = leadingNumber (key.substring (1));

            if (channel < 0 || channel >= channelCount || ! (key.startsWithChar ('L') || key.startsWithChar ('N')))
                continue;

            if (! FieldText::isKept (value))
                return false;

            (key.startsWithChar ('L') ? texts.labels : texts.notes)[channel] = value;
        }

        return true;
    }
}

RackLabelFile::RackLabelFile (juce::File dataFolder) : folder (std::move (dataFolder))
{
}

juce::String RackLabelFile::fileNameFor (const juce::String& mac)
{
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
        const auto byte = static_cast<const std::int8_t*> (data)[i];
        hash ^= static_cast<std::uint32_t> (static_cast<std::int32_t> (byte));
        hash *= 0x01000193u;
    }

    return hash;
}

juce::MemoryBlock RackLabelFile::contentsFor (const RackRecord& rack)
{
    std::string body;

    for (int c = 0; c < channelCount; ++c)
    {
        const auto channel = std::to_string (c);
        body += "L" + channel + "=";
        body += OutsideText::bytesOf (rack.channelLabel[c]);
        body += "\nN" + channel + "=";
        body += OutsideText::bytesOf (rack.channelNotes[c]);
        body += "\n";
    }

    const auto bodyBytes = FileWriting::withCrLf (body);
    const auto sum = checksum (bodyBytes.getData(), bodyBytes.getSize());

    auto contents = FileWriting::withCrLf ("CS=" + juce::String::toHexString (sum).toStdString() + "\n");
    contents.append (bodyBytes.getData(), bodyBytes.getSize());
    return contents;
}

RackLabelFile::LoadResult RackLabelFile::loadContents (std::string_view bytes, RackRecord& rack)
{
    // A byte-order mark, which an editor may have added, is no part of the first line.
    if (bytes.substr (0, 3) == "\xef\xbb\xbf")
        bytes.remove_prefix (3);

    const auto firstLineFeed = bytes.find ('\n');

    if (firstLineFeed == std::string_view::npos || ! OutsideText::isStandard (bytes))
        return LoadResult::refused;

    // The first line ends at its first line end (a lone CR too), and the lines read are only those of
    // the bytes the checksum covers, after the first line feed: a line between a lone CR and that line
    // feed is read by no one.
    const auto firstLine = *OutsideText::strict (bytes.substr (0, std::min (firstLineFeed, bytes.find ('\r'))));
    const auto checked = bytes.substr (firstLineFeed + 1);
    juce::StringArray lines;
    lines.addLines (*OutsideText::strict (checked));

    if (lines.isEmpty() || ! firstLine.startsWith ("CS="))
        return LoadResult::refused;

    const auto expected = static_cast<std::uint32_t> (firstLine.substring (3).getHexValue32());
    LineTexts texts;

    if (checksum (checked.data(), checked.size()) != expected || ! readLines (lines, texts))
        return LoadResult::refused;

    for (int c = 0; c < channelCount; ++c)
    {
        if (texts.labels[c]) rack.channelLabel[c] = *texts.labels[c];
        if (texts.notes[c])  rack.channelNotes[c] = *texts.notes[c];
    }

    return LoadResult::loaded;
}

RackLabelFile::LoadResult RackLabelFile::loadRackFile (RackModel& model, int rack, bool& fieldsRefresh)
{
    const auto mac = model.rack (rack).macAddress;

    if (mac.isEmpty() || loadedMacs.contains (mac))
        return LoadResult::skipped;

    // Whatever happens below, the file is looked for only once per run.
    loadedMacs.add (mac);
    folder.createDirectory();
    const auto file = fileFor (mac);

    if (! file.existsAsFile())
        return LoadResult::noFile;

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);

    if (loadContents ({ static_cast<const char*> (bytes.getData()), bytes.getSize() }, model.user().texts (rack))
        != LoadResult::loaded)
        return LoadResult::refused;

    if (rack == model.selectedRack())
        fieldsRefresh = true;

    return LoadResult::loaded;
}

Outcome<> RackLabelFile::saveRackFile (const RackModel& model, int rack) const
{
    const auto& record = model.rack (rack);

    if (record.macAddress.isEmpty())
        return {};

    if (const auto made = folder.createDirectory(); made.failed())
        return Failure { made.getErrorMessage() };

    return FileWriting::replaceContent (fileFor (record.macAddress), contentsFor (record));
}
