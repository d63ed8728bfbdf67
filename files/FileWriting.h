#pragma once

#include "platform/Outcome.h"

#include <juce_core/juce_core.h>

#include <string_view>

// How the application writes its own files (stores, label files, the settings copy): CR LF line ends,
// no byte-order mark, and never a half-written file in place of a good one.
namespace FileWriting
{
    // The bytes with every line feed written as CR LF; a CR LF already in them stays as it is.
    juce::MemoryBlock withCrLf (std::string_view bytes);

    // Replaces the target's content with the bytes: they are written into a hidden temporary file beside
    // the target, flushed to disk and checked, and the temporary file is then moved over the target.
    // Fails when any step failed; the target then still holds its old content (or is still missing).
    // The target's folder must exist.
    Outcome<> replaceContent (const juce::File& target, const juce::MemoryBlock& bytes);
}
