#include "setup/StoreFile.h"

#include "setup/FileWriting.h"
#include "setup/StoreKeys.h"

#include <cstdint>
#include <string_view>

namespace StoreFile
{
    const char* const header = "ZAR store format 1.1";

    int valueLimit (int parameter)
    {
        if (parameter < 0 || parameter >= Param::channelParameterCount) return -1;
        if (parameter < Param::lineGain)                                 return 50;
        if (parameter < Param::diGain)                                   return 40;
        if (parameter < Param::phantom)                                  return 30;
        if (parameter >= Param::inputSelect && parameter < Param::front) return 2;
        return 1;
    }

    namespace
    {
        // A value as stored: its low 8 bits as a signed number, or 0 when that is outside 0..limit.
        int storedValue (int parameter, int value)
        {
            const int v = static_cast<std::int8_t> (value);
            return v >= 0 && v <= valueLimit (parameter) ? v : 0;
        }

        juce::String textOf (const RackModel& model)
        {
            // Built in a stream: appending to a String copies it each time, which a long label makes slow.
            juce::MemoryOutputStream text;
            text << header << " \n";

            for (int r = 0; r < rackSlotCount; ++r)
            {
                const auto& rack = model.rack (r);
                text << "\nRack " << r << " Mac Address " << rack.macAddress.substring (0, 17);

                for (int c = 0; c < channelCount; ++c)
                {
                    text << "\nRack " << r << " <#Label " << c << " Begin#> " << rack.channelLabel[c]
                         << "<#Rack " << r << " Label " << c << " End#>";
                    text << "\nRack " << r << " <#Notes " << c << " Begin#> " << rack.channelNotes[c]
                         << "<#Rack " << r << " Notes " << c << " End#>";
                }

                text << "\nRack " << r << " Data ";

                for (int p = 0; p < Param::channelParameterCount; ++p)
                    text << juce::String (storedValue (p, rack.values[p])).paddedLeft ('0', 2) << " ";

                text << "\n";
            }

            return text.toString();
        }

        // The characters at 0..count-1 from p (UTF-8, zero-terminated); 0 for positions past the end.
        void readCharacters (const char* p, juce::juce_wchar* out, int count)
        {
            juce::CharPointer_UTF8 c (p);

            for (int i = 0; i < count; ++i)
                out[i] = c.isEmpty() ? 0 : c.getAndAdvance();
        }

        // The text after the first begin marker of the record, up to the first end marker after it (the
        // rest of the text when none follows). False when either marker does not occur at all.
        bool findRecord (std::string_view text, const StoreKeys& keys, StoreKeys::Record record,
                         int k, int c, juce::String& recordText)
        {
            const auto beginAt = keys.beginMarker (record, k, c);

            if (beginAt == StoreKeys::none || keys.endMarker (record, k, c) == StoreKeys::none)
                return false;

            const auto start = beginAt + StoreKeys::beginMarkerLength;
            auto stop = keys.endMarker (record, k, c, start);

            if (stop == StoreKeys::none)
                stop = text.size();

            recordText = juce::String::fromUTF8 (text.data() + start, (int) (stop - start));
            return true;
        }

        // The slot that holds the rack with this MAC text (exact match), or -1.
        int slotWithMac (const RackModel& model, const juce::String& mac)
        {
            for (int s = 0; s < rackSlotCount; ++s)
                if (model.rack (s).macAddress == mac)
                    return s;

            return -1;
        }

        // Where an unmatched section's values go: the highest empty slot, else the spare record.
        int unmatchedTarget (const RackModel& model)
        {
            for (int s = rackSlotCount; --s >= 0;)
                if (model.rack (s).macAddress.isEmpty())
                    return s;

            return noRack;
        }

        void applyTexts (RackModel& model, std::string_view text, const StoreKeys& keys, int k, int target,
                         FieldListener* listener)
        {
            auto& rack = model.user().texts (target);
            const bool shown = listener != nullptr && target == model.selectedRack();

            for (int c = 0; c < channelCount; ++c)
            {
                juce::String record;

                if (findRecord (text, keys, StoreKeys::Record::label, k, c, record))
                {
                    rack.channelLabel[c] = record;

                    if (shown)
                        listener->channelLabelLoaded (c, record);
                }

                if (findRecord (text, keys, StoreKeys::Record::notes, k, c, record))
                {
                    rack.channelNotes[c] = record;

                    if (shown)
                        listener->channelNotesLoaded (c, record);
                }
            }
        }

        // Values are read as two characters every three; for two ASCII digits the arithmetic gives
        // their decimal value, anything else gives some number that the range check usually refuses.
        void applyValues (RackModel& model, const char* data, int target)
        {
            constexpr int characterCount = 3 * Param::channelParameterCount;
            juce::juce_wchar characters[characterCount];
            readCharacters (data, characters, characterCount);

            for (int p = 0; p < Param::channelParameterCount; ++p)
            {
                const auto sum = 10u * (std::uint32_t) characters[3 * p] + (std::uint32_t) characters[3 * p + 1] - 16u;
                const int v = static_cast<std::int8_t> (sum & 0xffu);

                if (v >= 0 && v <= valueLimit (p))
                    model.user().setValue (p, v, target);
            }
        }
    }

    juce::MemoryBlock bytesOf (const RackModel& model)
    {
        return FileWriting::withCrLf (textOf (model));
    }

    bool write (const RackModel& model, const juce::File& file)
    {
        return FileWriting::replaceContent (file, bytesOf (model));
    }

    LoadResult loadText (RackModel& model, const juce::String& source, FieldListener* listener)
    {
        // Searched as UTF-8 bytes: every key is ASCII, so a byte match is a character match.
        const std::string_view text (source.toRawUTF8(), source.getNumBytesAsUTF8());

        if (text.find (header) == std::string_view::npos)
            return LoadResult::notLoaded;

        const StoreKeys keys (text);

        for (int k = 0; k < rackSlotCount; ++k)
        {
            const auto macAt = keys.macKey (k);

            if (macAt == StoreKeys::none)
                return LoadResult::notLoaded;

            // A MAC line that ends right after its key (CR LF) belongs to a slot that was empty.
            const char* afterMacKey = text.data() + macAt + StoreKeys::macKeyLength;
            juce::juce_wchar firstTwo[2];
            readCharacters (afterMacKey, firstTwo, 2);

            if (firstTwo[1] == '\n')
                continue;

            const juce::String mac (juce::CharPointer_UTF8 (afterMacKey), (size_t) 17);
            const int matched = slotWithMac (model, mac);
            const int target = matched >= 0 ? matched : unmatchedTarget (model);

            if (matched >= 0)
                applyTexts (model, text, keys, k, target, listener);

            const auto dataAt = keys.dataKey (k);

            if (dataAt == StoreKeys::none)
                return LoadResult::notLoaded;

            applyValues (model, text.data() + dataAt + StoreKeys::dataKeyLength, target);
        }

        return LoadResult::loaded;
    }

    LoadResult load (RackModel& model, const juce::File& file, FieldListener* listener)
    {
        return loadText (model, file.loadFileAsString(), listener);
    }

    juce::String nameOf (const juce::File& file)
    {
        return file.getFileName().upToLastOccurrenceOf (".", false, false);
    }
}

namespace StoreLabelText
{
    juce::String stored (const juce::String& storeName)
    {
        return "Last Loaded Store:\n" + storeName;
    }

    const char* const notLoaded = "Last Loaded Store:\nNone (File Not Loaded)";
    const char* const notSaved = "Last Loaded Store:\nNone (File Not Saved)";
}
