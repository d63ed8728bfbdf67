#pragma once

#include "model/RackModel.h"

#include <string_view>
#include <vector>

// What loading a store would change on the racks the model holds, before anything is applied: per
// store rack and channel, each value and text as it is now and as the load would leave it. It is
// found by loading the store into a copy of the model, so it shows exactly what a load does.
// A store carries channel settings, labels and notes only: no rack-wide setting (the lock among them)
// ever changes by a load. Message thread only.
struct StoreDiff
{
    struct ValueChange
    {
        int channel;
        int parameter;
        int oldValue, newValue;

        // Phantom power turning on: 48 V on a microphone that may not take it.
        bool turnsPhantomOn() const;
    };

    struct TextChange
    {
        int channel;
        bool notes;   // the channel's notes; its label otherwise
        juce::String oldText, newText;
    };

    // One rack of the store, in section order.
    struct Rack
    {
        juce::String mac;
        int slot = -1;            // the slot holding the rack with this MAC, -1 when none does
        bool connected = false;   // that slot's link is up: what the load changes reaches the rack
        std::vector<ValueChange> values;   // by channel, then parameter
        std::vector<TextChange> texts;     // by channel, label before notes
    };

    bool isStore = false;     // false: the bytes are no store (a load would refuse them); racks is empty
    std::vector<Rack> racks;

    // The diff of a store's bytes against the model's racks.
    static StoreDiff of (const RackModel&, std::string_view storeBytes);

    bool turnsPhantomOn() const;
    bool hasNotConnectedRacks() const;
    bool changesAnything() const;

    // A value as a person reads it: "45 dB", "line", "on".
    static juce::String valueText (int parameter, int value);
    // A channel parameter's short name: "mic gain", "phantom".
    static juce::String parameterName (int parameter);

    // The diff as lines, each marked for what it highlights: a rack's title, phantom turning on, a
    // rack that is not connected (nothing reaches it), or none.
    enum class Mark { none, rack, phantomOn, notConnected };

    struct Line
    {
        juce::String text;
        Mark mark;
    };

    std::vector<Line> lines (const RackModel&) const;

    // The lines as text (the tool's output), and the diff as JSON.
    juce::String text (const RackModel&) const;
    juce::String json (const RackModel&) const;
};
