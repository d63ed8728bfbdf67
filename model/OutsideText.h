#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>

// The one way in for text from outside the application: files, device records, the network and the
// command line. Its bytes become a juce::String only here, and only as standard UTF-8: every character
// in its shortest form, no UTF-16 surrogate, nothing above U+10FFFF, no zero byte. The framework's own
// conversions accept other forms (the overlong C1 81 for "A", say), after which its operations disagree
// about the text's length; behind this gate every String holds exactly the bytes that were checked, and
// bytesOf gives them back.
namespace OutsideText
{
    // True when the bytes are standard UTF-8 without a zero byte.
    bool isStandard (std::string_view bytes);

    // The bytes as text when they are standard UTF-8 without a zero byte; nothing otherwise. For
    // formats that refuse what they cannot read.
    std::optional<juce::String> strict (std::string_view bytes);

    // The bytes as text, with U+FFFD in place of each zero byte and of each sequence that is not
    // standard UTF-8 (one per maximal invalid part, as Unicode recommends). For formats that have no
    // refusal.
    juce::String lenient (std::string_view bytes);

    // The UTF-8 bytes the String holds, up to its terminating zero: its true length in bytes.
    std::string_view bytesOf (const juce::String& text);

    // The longest start of standard UTF-8 bytes that is at most maxBytes long and ends at a character
    // boundary.
    std::string_view cut (std::string_view standardBytes, size_t maxBytes);

    // The int that a text of decimal digits, with a minus sign before them or not, stands for; nothing
    // for any other text and for a number outside the int range (which the framework's own readers
    // would wrap round, or overflow on).
    std::optional<int> wholeNumber (const juce::String& text);
}
