#pragma once

#include "model/PhantomLocks.h"
#include "platform/Outcome.h"

#include <string_view>

// The file of the phantom locks, beside the label files in the data folder: one line per rack with a
// locked channel, "MAC=C,C,..." with the locked channels numbered 1..8, CR LF line ends. It is the
// application's own file (the label files stay as they are) and is replaced in one step through a
// temporary file, like them. Message thread only.
namespace PhantomLockFile
{
    // "Tarn2260ZARapp.phantomlocks" in the folder.
    juce::File in (const juce::File& dataFolder);

    juce::MemoryBlock bytesOf (const PhantomLocks&);

    // The locks a file's bytes hold. Lines that are not "MAC=C,..." with channels 1..8 are skipped;
    // bytes that are not UTF-8 read as U+FFFD (OutsideText), so such a line names no rack.
    PhantomLocks fromBytes (std::string_view bytes);

    // A missing or unreadable file holds no locks.
    PhantomLocks read (const juce::File&);

    // Fails when the file could not be written; it then keeps its old content.
    Outcome<> write (const PhantomLocks&, const juce::File&);
}
