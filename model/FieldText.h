#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

// Channel labels and notes: which texts the application keeps. A kept text can be saved in a store and
// in a label file and loads back unchanged from both; a text that could not is refused where it
// enters (typed into the setup panel, read from a label file), and a store's records are cut so that
// they always are such texts.
namespace FieldText
{
    // The most bytes (UTF-8) a label or notes text holds.
    constexpr size_t longestBytes = 1024;

    // True when the text is standard UTF-8 of at most longestBytes bytes with no line end (CR, LF) and
    // no store key in it (see findKey).
    bool isKept (const juce::String& text);

    // Where the first store key begins, or npos: "Rack ", a section digit 0..7 and a blank. Every key a
    // store load searches for begins so, after "<#" for an end marker.
    size_t findKey (std::string_view bytes);
}
