/*
 * Holds the platform functions that need no per-system code: a UTF-16 to UTF-8 encoder, the two
 * data folder locations, and where the console-control program is found and how it is started.
 * Each function stands alone; none keeps state between calls.
 */
#include "platform/Platform.h"

// What every system shares; the rest is in PlatformPosix.cpp and PlatformWindows.cpp.
namespace Platform
{
    std::string utf8OfUtf16 (std::u16string_view text)
    {
        std::string bytes;

        for (size_t i = 0; i < text.size(); ++i)
        {
            std::uint32_t c = text[i];

            // A high surrogate followed by a low one becomes one code point and uses up both
            // units: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired
            // surrogate falls through and is encoded as three bytes.
            if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] < 0xe000)
                c = 0x10000 + ((c - 0xd800) << 10) + (text[++i] - 0xdc00u);

            // The byte count grows with the code point: up to 0x7F one byte, up to 0x7FF two, up
            // to 0xFFFF three, otherwise four, each continuation byte carrying six bits.
            if (c < 0x80)
                bytes += static_cast<char> (c);
            else if (c < 0x800)
                bytes += { static_cast<char> (0xc0 | (c >> 6)), static_cast<char> (0x80 | (c & 0x3f)) };
            else if (c < 0x10000)
                bytes += { static_cast<char> (0xe0 | (c >> 12)), static_cast<char> (0x80 | ((c >> 6) & 0x3f)),
                           static_cast<char> (0x80 | (c & 0x3f)) };
            else
                bytes += { static_cast<char> (0xf0 | (c >> 18)), static_cast<char> (0x80 | ((c >> 12) & 0x3f)),
                           static_cast<char> (0x80 | ((c >> 6) & 0x3f)), static_cast<char> (0x80 | (c & 0x3f)) };
        }

        return bytes;
    }

    juce::File dataFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Tarn")
            .getChildFile ("Tarn2260ZARapp");
    }

    juce::File secondDataFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Tarn2260ZARapp");
    }

    juce::File consoleControlProgram()
    {
       #if JUCE_WINDOWS
        return juce::File ("C:/Program Files (x86)/Tarn/Tarn 5190/app/Tarn 5190.exe");
       #elif JUCE_MAC
        return juce::File ("/Applications/Tarn 5190.app");
       #else
        return juce::File ("/opt/tarn/tarn-5190/bin/tarn-5190");
       #endif
    }

    bool startConsoleControlProgram (const juce::File& program)
    {
       #if JUCE_MAC
        // An application bundle is a folder; the system's launcher starts it.
        const bool installed = program.isDirectory() && program.getChildFile ("Contents/MacOS").isDirectory();
       #else
        // Outside macOS, a missing file or a folder at that path counts as not installed.
        const bool installed = program.existsAsFile();
       #endif
        // Windows: the shell starts it (ShellExecute), as Explorer would. Elsewhere it is run directly.
        return installed && program.startAsProcess();
    }
}
