#include "files/FileWriting.h"

#include "platform/Platform.h"

namespace FileWriting
{
    juce::MemoryBlock withCrLf (std::string_view bytes)
    {
        const auto isBareLineFeed = [bytes] (size_t at) { return bytes[at] == '\n' && (at == 0 || bytes[at - 1] != '\r'); };
        size_t bareLineFeeds = 0;

        for (size_t at = 0; at < bytes.size(); ++at)
            bareLineFeeds += isBareLineFeed (at) ? 1 : 0;

        juce::MemoryBlock out (bytes.size() + bareLineFeeds);
        auto* written = static_cast<char*> (out.getData());

        for (size_t at = 0; at < bytes.size(); ++at)
        {
            if (isBareLineFeed (at))
                *written++ = '\r';

            *written++ = bytes[at];
        }

        return out;
    }

    Outcome<> replaceContent (const juce::File& target, const juce::MemoryBlock& bytes)
    {
        // Deletes the temporary file again whenever it is not moved over the target.
        juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
        const auto written = temporary.getFile();

        {
            juce::FileOutputStream out (written);

            if (! out.openedOk())
                return Failure { written.getFullPathName() + " could not be created: " + out.getStatus().getErrorMessage() };

            if (! bytes.isEmpty() && ! out.write (bytes.getData(), bytes.getSize()))
                return Failure { written.getFullPathName() + " could not be written: " + out.getStatus().getErrorMessage() };

            out.flush();   // also syncs the file to disk

            if (out.getStatus().failed())
                return Failure { written.getFullPathName() + " could not be written: " + out.getStatus().getErrorMessage() };
        }

        // A short write (disk full, file size limit) leaves the stream's status untouched, so the
        // size on disk is what proves that every byte arrived.
        if (const auto size = written.getSize(); size != (juce::int64) bytes.getSize())
            return Failure { written.getFullPathName() + " holds " + juce::String (size) + " of "
                             + juce::String ((juce::int64) bytes.getSize()) + " bytes (is the disk full?)" };

        // The framework's own overwrite falls back to deleting the target and copying into it when the
        // move fails, which could lose the old content; a plain move cannot.
        if (auto moved = Platform::moveFileOver (written, target); ! moved)
            return Failure { written.getFullPathName() + " could not be moved over " + target.getFullPathName() + ": " + moved.reason() };

        return {};
    }
}
