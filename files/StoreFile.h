#pragma once

#include "model/RackModel.h"
#include "platform/Outcome.h"

#include <juce_core/juce_core.h>

#include <string_view>

// Store files: every slot's MAC address, channel labels, channel notes and channel values (0..79) as
// text, so that a saved setup can be loaded back onto the same physical racks, whichever slots they
// come up in. Choosing the file is left to the caller; these functions read and write a given file.
// Message thread only.
namespace StoreFile
{
    // The header line's text ("ZAR store format 1.1"); the writer adds one blank after it.
    extern const char* const header;

    // The largest valid value of a channel parameter 0..79, from its range in ParameterTable (50, 40,
    // 30 for the gains, 2 for the input select, 1 for the switches); -1 for what a store does not carry
    // (the rack-wide values) and outside 0..94.
    int valueLimit (int parameter);

    // The store's bytes as written to disk for racks 0..7: CR LF line ends, no byte-order mark.
    juce::MemoryBlock bytesOf (const RackModel& model);

    // Replaces the file's content with the store (through a temporary file moved over it). Fails when
    // the file could not be written; the file then keeps its old content.
    Outcome<> write (const RackModel& model, const juce::File& file);

    // Told about each label and notes text that a load stores into the selected rack, so that the
    // setup panel can show it in that channel's field (without validating it again).
    struct FieldListener
    {
        virtual ~FieldListener() = default;
        virtual void channelLabelLoaded (int channel, const juce::String& text) = 0;
        virtual void channelNotesLoaded (int channel, const juce::String& text) = 0;
    };

    // Applies a store's bytes to the model: sections are matched to slots by MAC address; labels and
    // notes go only to a matched slot, values go through setValue (so nothing is applied to values
    // while no rack is selected); phantom power on a channel locked against it is left off. The bytes are read as UTF-8, with U+FFFD for what is not; a label or
    // notes record ends at its end marker, a line end or the next key, and keeps at most
    // FieldText::longestBytes bytes of it. The listener may be null. Ok when all eight sections were
    // processed; fails when the header, a MAC key or a data key is missing (the reason says which),
    // and what earlier sections applied stays.
    Outcome<> loadBytes (RackModel& model, std::string_view bytes, FieldListener* listener);

    // The MAC texts of a store's racks, in section order (as loadBytes reads them; the empty sections
    // left out). None for bytes that are no store.
    juce::StringArray racksOf (std::string_view bytes);

    // Reads the file's bytes and applies them as loadBytes does; an unreadable file fails.
    Outcome<> load (RackModel& model, const juce::File& file, FieldListener* listener);

    // The name a store is shown by: the file name without its extension (the part before the last dot
    // of the name; the whole name when it has no dot).
    juce::String nameOf (const juce::File& file);
}

// The texts of the setup panel's store label.
namespace StoreLabelText
{
    // "Last Loaded Store:\n" followed by the store's name: after a load, or a save that succeeded.
    juce::String stored (const juce::String& storeName);

    // After a load that failed.
    extern const char* const notLoaded;

    // After a save that failed.
    extern const char* const notSaved;
}
