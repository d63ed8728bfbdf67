#pragma once

#include "automation/ControlTable.h"
#include "model/RackModel.h"

// Sets and reads a rack's controls by their automation names, by the panel's rules (ControlRules):
// the one place where OSC and the command-line tool turn a value into an edit of the model. Values are
// juce::var: an int, a double or a string, as the sender typed them.
//
// Message thread only (edits go through the model's user side; texts are the message thread's).
class RackControls
{
public:
    explicit RackControls (RackModel& m) : model (m) {}

    // The slot that rack button rack - 1 stands for, or -1 when no rack has that button.
    int slotOfRack (int rack) const;

    // The rack number 1..8 of a slot's rack button, or 0 when the slot has none.
    int rackOfSlot (int slot) const;

    // Applies a value. Returns an empty text when it was applied, else why it was not ("read-only",
    // "wrong type: int 0 or 1", "rack 2 is not connected", "phantom needs the mic input"); a refused
    // value changes nothing.
    juce::String set (const ControlTable::Address&, const juce::var& value);

    // The current value as the front panel shows it (gain in dB of the current input, input as "mic",
    // "line" or "di"); for a rack without a slot, what the empty record holds.
    juce::var get (const ControlTable::Address&) const;

    // A value typed as text (the command-line tool's KEY=VALUE): texts stay texts for names and notes;
    // otherwise whole numbers within the int range become ints, other numbers doubles and anything else a
    // string.
    static juce::var valueFromText (const ControlTable::Control&, const juce::String& text);

private:
    juce::String apply (int slot, int channel, const ControlTable::Control&, const juce::var& value);

    RackModel& model;
};
