#include "setup/StoreFile.h"

#include "setup/FileWriting.h"

#include <cstdint>
#include <string>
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
            juce::String text;
            text << header << " \n";

            for (int r = 0; r < rackSlotCount; ++r)
            {
                const auto& rack = model.racks[r];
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
                    text << juce::String (storedValue (p, rack.values[p])).paddedLeft ('0', 2) << ' ';

                text << "\n";
            }

            return text;
        }

        constexpr auto notFound = std::string_view::npos;

        // The keys the loader searches for, for section k and channel c.
        std::string sectionKey (int k, const char* rest)
        {
            return "Rack " + std::to_string (k) + " " + rest;
        }

        std::string beginMarker (int k, const char* kind, int c)
        {
            return "Rack " + std::to_string (k) + " <#" + kind + " " + std::to_string (c) + " Begin#> ";
        }

        std::string endMarker (int k, const char* kind, int c)
        {
            return "<#Rack " + std::to_string (k) + " " + kind + " " + std::to_string (c) + " End#>";
        }

        // The characters at 0..count-1 from p (UTF-8, zero-terminated); 0 for positions past the end.
        void readCharacters (const char* p, juce::juce_wchar* out, int count)
        {
            juce::CharPointer_UTF8 c (p);

            for (int i = 0; i < count; ++i)
                out[i] = c.isEmpty() ? 0 : c.getAndAdvance();
        }

        // The text after the first occurrence of begin, up to the first occurrence of end after it
        // (the rest of the text when none follows). False when begin or end does not occur at all.
        bool findRecord (std::string_view text, const std::string& begin, const std::string& end,
                         juce::String& record)
        {
            const auto beginAt = text.find (begin);
            const auto firstEnd = text.find (end);

            if (beginAt == notFound || firstEnd == notFound)
                return false;

            const auto start = beginAt + begin.size();
            auto stop = firstEnd >= start ? firstEnd : text.find (end, start);

            if (stop == notFound)
                stop = text.size();

            record = juce::String::fromUTF8 (text.data() + start, (int) (stop - start));
            return true;
        }

        // The slot that holds the rack with this MAC text (exact match), or -1.
        int slotWithMac (const RackModel& model, const juce::String& mac)
        {
            for (int s = 0; s < rackSlotCount; ++s)
                if (model.racks[s].macAddress == mac)
                    return s;

            return -1;
        }

        // Where an unmatched section's values go: the highest empty slot, else the spare record.
        int unmatchedTarget (const RackModel& model)
        {
            for (int s = rackSlotCount; --s >= 0;)
                if (model.racks[s].macAddress.isEmpty())
                    return s;

            return noRack;
        }

        void applyTexts (RackModel& model, std::string_view text, int k, int target, FieldListener* listener)
        {
            auto& rack = model.racks[target];
            const bool shown = listener != nullptr && target == model.selectedRack;

            for (int c = 0; c < channelCount; ++c)
            {
                juce::String record;

                if (findRecord (text, beginMarker (k, "Label", c), endMarker (k, "Label", c), record))
                {
                    rack.channelLabel[c] = record;

                    if (shown)
                        listener->channelLabelLoaded (c, record);
                }

                if (findRecord (text, beginMarker (k, "Notes", c), endMarker (k, "Notes", c), record))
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
                    model.setValue (p, v, target);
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

        if (text.find (header) == notFound)
            return LoadResult::notLoaded;

        for (int k = 0; k < rackSlotCount; ++k)
        {
            const auto macKey = sectionKey (k, "Mac Address ");
            const auto macAt = text.find (macKey);

            if (macAt == notFound)
                return LoadResult::notLoaded;

            // A MAC line that ends right after its key (CR LF) belongs to a slot that was empty.
            const char* afterMacKey = text.data() + macAt + macKey.size();
            juce::juce_wchar firstTwo[2];
            readCharacters (afterMacKey, firstTwo, 2);

            if (firstTwo[1] == '\n')
                continue;

            const juce::String mac (juce::CharPointer_UTF8 (afterMacKey), (size_t) 17);
            const int matched = slotWithMac (model, mac);
            const int target = matched >= 0 ? matched : unmatchedTarget (model);

            if (matched >= 0)
                applyTexts (model, text, k, target, listener);

            const auto dataKey = sectionKey (k, "Data ");
            const auto dataAt = text.find (dataKey);

            if (dataAt == notFound)
                return LoadResult::notLoaded;

            applyValues (model, text.data() + dataAt + dataKey.size(), target);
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
