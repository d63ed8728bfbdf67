/*
 * Turns a set of phantom locks into the lock file's text and back, and reads or replaces that
 * file. bytesOf writes one line per rack that racks() lists, with the set bits of its channel mask
 * as numbers 1..8. fromBytes splits the leniently decoded text into lines and sets each channel it
 * accepts. read and write join these two to the file itself, and write goes through FileWriting.
 */
#include "files/PhantomLockFile.h"

#include "files/FileWriting.h"
#include "model/OutsideText.h"

namespace PhantomLockFile
{
    juce::File in (const juce::File& dataFolder)
    {
        return dataFolder.getChildFile ("Tarn2260ZARapp.phantomlocks");
    }

    juce::MemoryBlock bytesOf (const PhantomLocks& locks)
    {
        std::string text;

        for (const auto& [mac, channels] : locks.racks())
        {
            juce::StringArray numbers;

            // Bit c stands for channel c + 1, so a mask of 0x05 gives the line "MAC=1,3".
            for (int c = 0; c < 8; ++c)
                if ((channels & (1u << c)) != 0)
                    numbers.add (juce::String (c + 1));

            text += OutsideText::bytesOf (mac);
            text += "=";
            text += numbers.joinIntoString (",").toStdString();
            text += "\n";
        }

        return FileWriting::withCrLf (text);
    }

    PhantomLocks fromBytes (std::string_view bytes)
    {
        PhantomLocks locks;
        const auto lines = juce::StringArray::fromLines (OutsideText::lenient (bytes));

        for (const auto& line : lines)
        {
            const auto mac = line.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto numbers = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("=", false, false), ",", {});

            // upToFirstOccurrenceOf gives the whole line when it has no '=', so the containsChar
            // test is what skips such a line.
            if (mac.isEmpty() || ! line.containsChar ('=') || mac.containsChar (juce::juce_wchar (0xFFFD)))
                continue;

            for (const auto& number : numbers)
                if (const auto channel = OutsideText::wholeNumber (number.trim()); channel && *channel >= 1 && *channel <= 8)
                    locks.setLocked (mac, *channel - 1, true);
        }

        return locks;
    }

    PhantomLocks read (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        // When the load fails, the freshly made block is left empty, so fromBytes finds no lines
        // and no locks.
        file.loadFileAsData (bytes);
        return fromBytes ({ static_cast<const char*> (bytes.getData()), bytes.getSize() });
    }

    Outcome<> write (const PhantomLocks& locks, const juce::File& file)
    {
        return FileWriting::replaceContent (file, bytesOf (locks));
    }
}
