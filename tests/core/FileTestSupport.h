#pragma once

#include <juce_core/juce_core.h>

#include <string>

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <sys/resource.h>
#endif

// A fresh folder under the system's temporary folder, removed with its content at the end. Its name is
// random: test programs run side by side, and two that chose the same free name would share it.
struct TemporaryFolder
{
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File operator/ (const juce::String& name) const { return folder.getChildFile (name); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("tarn-files-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()), {}, false);
};

// While it lives, no file of this process can grow beyond the given size: writes past it fail as on a
// full disk. Works for root too, unlike a read-only folder. Windows has no such limit: tests check
// `available` and skip with `whyUnavailable`.
#if JUCE_WINDOWS
class FileSizeLimit
{
public:
    static constexpr bool available = false;
    static constexpr const char* whyUnavailable = "Windows has no limit on the size of a process's files "
                                                  "with which to simulate a full disk";

    explicit FileSizeLimit (juce::int64) {}
};
#else
class FileSizeLimit
{
public:
    static constexpr bool available = true;
    static constexpr const char* whyUnavailable = "";

    explicit FileSizeLimit (rlim_t bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
#endif

inline juce::MemoryBlock bytesOfFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

inline juce::MemoryBlock bytesOfText (const char* text)
{
    return juce::MemoryBlock (text, strlen (text));
}

// Bytes as a std::string, for comparisons that show the text when they fail (and that, unlike
// comparing two empty MemoryBlocks, pass no null pointer to memcmp).
inline std::string asString (const juce::MemoryBlock& bytes)
{
    return bytes.isEmpty() ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

// The files of a folder whose names start with a dot (the writers' temporary files).
inline int hiddenFilesIn (const juce::File& folder)
{
    int count = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile().getFileName().startsWithChar ('.'))
            ++count;

    return count;
}
