#include "files/StoreFile.h"

#include "files/FileWriting.h"
#include "files/StoreKeys.h"
#include "model/ControlRules.h"
#include "model/FieldText.h"
#include "model/OutsideText.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace StoreFile
{
    const char* const header = "ZAR store format 1.1";

    int valueLimit (int parameter)
    {
        const auto* row = ParameterTable::rowOf (parameter);
        return row != nullptr && *row->storeName != 0 ? row->range.highestValue() : -1;
    }

    namespace
    {
        // A value as stored: its low 8 bits as a signed number, or 0 when that is outside 0..limit.
        int storedValue (int parameter, int value)
        {
            const int v = static_cast<std::int8_t> (value);
            return v >= 0 && v <= valueLimit (parameter) ? v : 0;
        }

        // The store's bytes with LF line ends. Every text goes in as the bytes it holds.
        std::string textOf (const RackModel& model)
        {
            std::string text;
            text.reserve (12 * 1024);
            const auto put = [&text] (std::initializer_list<std::string_view> pieces)
            {
                for (const auto piece : pieces)
                    text += piece;
            };

            put ({ header, " \n" });

            for (int r = 0; r < rackSlotCount; ++r)
            {
                const auto& rack = model.rack (r);
                const char section[] = { (char) ('0' + r), '\0' };
                put ({ "\nRack ", section, " Mac Address ", OutsideText::bytesOf (rack.macAddress.substring (0, 17)) });

                for (int c = 0; c < channelCount; ++c)
                {
                    const char channel[] = { (char) ('0' + c), '\0' };
                    put ({ "\nRack ", section, " <#Label ", channel, " Begin#> ", OutsideText::bytesOf (rack.channelLabel[c]),
                           "<#Rack ", section, " Label ", channel, " End#>" });
                    put ({ "\nRack ", section, " <#Notes ", channel, " Begin#> ", OutsideText::bytesOf (rack.channelNotes[c]),
                           "<#Rack ", section, " Notes ", channel, " End#>" });
                }

                put ({ "\nRack ", section, " Data " });

                for (int p = 0; p < Param::channelParameterCount; ++p)
                {
                    const int v = storedValue (p, rack.values[p]);
                    const char digits[] = { (char) ('0' + v / 10), (char) ('0' + v % 10), ' ', '\0' };
                    text += digits;
                }

                text += "\n";
            }

            return text;
        }

        // The characters at 0..count-1 from p (UTF-8, zero-terminated); 0 for positions past the end.
        void readCharacters (const char* p, juce::juce_wchar* out, int count)
        {
            juce::CharPointer_UTF8 c (p);

            for (int i = 0; i < count; ++i)
                out[i] = c.isEmpty() ? 0 : c.getAndAdvance();
        }

        // A record's text: from its start to the first line end or store key (less the "<#" that opens an
        // end marker), and at most FieldText::longestBytes bytes, cut at a character boundary. A
        // well-formed record ends at its own end marker; a damaged one can reach no further than the
        // next key, so the records of a text never overlap and loading stays linear in its size.
        std::string_view recordAt (std::string_view text, size_t start)
        {
            // Far enough to see an end marker ("<#Rack k ") that follows the longest text.
            const auto window = text.substr (start, FieldText::longestBytes + 9);
            auto end = std::min (window.size(), window.find_first_of ("\r\n"));
            const auto key = FieldText::findKey (window.substr (0, end));

            if (key != std::string_view::npos)
                end = key >= 2 && window.compare (key - 2, 2, "<#") == 0 ? key - 2 : key;

            return OutsideText::cut (window.substr (0, end), FieldText::longestBytes);
        }

        // The record after the first begin marker of its key; false when its begin or end marker does
        // not occur at all.
        bool findRecord (std::string_view text, const StoreKeys& keys, StoreKeys::Record record,
                         int k, int c, juce::String& recordText)
        {
            const auto beginAt = keys.beginMarker (record, k, c);

            if (beginAt == StoreKeys::none || keys.endMarker (record, k, c) == StoreKeys::none)
                return false;

            recordText = OutsideText::lenient (recordAt (text, beginAt + StoreKeys::beginMarkerLength));
            return true;
        }

        // The MAC text of the section whose key is at macKeyAt; empty for a slot that was empty: a MAC
        // line that ends right after its key (CR LF), or a key with nothing after it (the store's end),
        // whose empty MAC text must not match an empty slot.
        juce::String macAfterKey (std::string_view text, size_t macKeyAt)
        {
            const char* afterMacKey = text.data() + macKeyAt + StoreKeys::macKeyLength;
            juce::juce_wchar firstTwo[2];
            readCharacters (afterMacKey, firstTwo, 2);

            if (firstTwo[1] == '\n')
                return {};

            return juce::String (juce::CharPointer_UTF8 (afterMacKey), (size_t) 17);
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

            model.user().textsWritten (target);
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

                if (v >= 0 && v <= valueLimit (p) && ! ControlRules::isLockedPhantom (model, target, p, v))
                    model.user().setValue (p, v, target);
            }
        }
    }

    juce::MemoryBlock bytesOf (const RackModel& model)
    {
        return FileWriting::withCrLf (textOf (model));
    }

    Outcome<> write (const RackModel& model, const juce::File& file)
    {
        return FileWriting::replaceContent (file, bytesOf (model));
    }

    Outcome<> loadBytes (RackModel& model, std::string_view bytes, FieldListener* listener)
    {
        // Made standard UTF-8 first; then searched as bytes: every key is ASCII, so a byte match is a
        // character match.
        const auto standard = OutsideText::lenient (bytes);
        const auto text = OutsideText::bytesOf (standard);

        if (text.find (header) == std::string_view::npos)
            return Failure { "the line \"" + juce::String (header) + "\" is missing" };

        const StoreKeys keys (text);

        for (int k = 0; k < rackSlotCount; ++k)
        {
            const auto macKeyAt = keys.macKey (k);

            if (macKeyAt == StoreKeys::none)
                return Failure { "rack " + juce::String (k) + " has no MAC address key" };

            const auto mac = macAfterKey (text, macKeyAt);

            if (mac.isEmpty())
                continue;

            const int matched = slotWithMac (model, mac);
            const int target = matched >= 0 ? matched : unmatchedTarget (model);

            if (matched >= 0)
                applyTexts (model, text, keys, k, target, listener);

            const auto dataAt = keys.dataKey (k);

            if (dataAt == StoreKeys::none)
                return Failure { "rack " + juce::String (k) + " has no data key" };

            applyValues (model, text.data() + dataAt + StoreKeys::dataKeyLength, target);
        }

        return {};
    }

    juce::StringArray racksOf (std::string_view bytes)
    {
        const auto standard = OutsideText::lenient (bytes);
        const auto text = OutsideText::bytesOf (standard);
        juce::StringArray macs;

        if (text.find (header) == std::string_view::npos)
            return macs;

        const StoreKeys keys (text);

        for (int k = 0; k < rackSlotCount && keys.macKey (k) != StoreKeys::none; ++k)
            if (const auto mac = macAfterKey (text, keys.macKey (k)); mac.isNotEmpty())
                macs.add (mac);

        return macs;
    }

    Outcome<> load (RackModel& model, const juce::File& file, FieldListener* listener)
    {
        juce::MemoryBlock bytes;

        if (! file.loadFileAsData (bytes))
            return Failure { file.getFullPathName() + " could not be read" };

        return loadBytes (model, { static_cast<const char*> (bytes.getData()), bytes.getSize() }, listener);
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
