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

    bool replaceContent (const juce::File& target, const juce::MemoryBlock& bytes)
    {
        // Deletes the temporary file again whenever it is not moved over the target.
        juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

        {
            juce::FileOutputStream out (temporary.getFile());

            if (! out.openedOk() || (! bytes.isEmpty() && ! out.write (bytes.getData(), bytes.getSize())))
                return false;

            out.flush();   // also syncs the file to disk

            if (out.getStatus().failed())
                return false;
        }

        // A short write (disk full, file size limit) leaves the stream's status untouched, so the
        // size on disk is what proves that every byte arrived.
        if (temporary.getFile().getSize() != (juce::int64) bytes.getSize())
            return false;

        // The framework's own overwrite falls back to deleting the target and copying into it when the
        // move fails, which could lose the old content; a plain move cannot.
        return Platform::moveFileOver (temporary.getFile(), target);
    }
}
