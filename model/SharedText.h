#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

// A text that one thread assigns while another copies it: a reader always gets either the complete
// old or the complete new text. Used for a slot's address, which the message thread assigns and the
// slot's worker copies.
class SharedText
{
public:
    SharedText() = default;
    SharedText (const SharedText&) = delete;

    SharedText& operator= (const juce::String& newText)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        text = newText;
        return *this;
    }

    juce::String get() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return text;
    }

    operator juce::String() const { return get(); }

    bool isEmpty() const { return get().isEmpty(); }
    bool operator== (const juce::String& other) const { return get() == other; }

private:
    mutable std::mutex mutex;
    juce::String text;
};
