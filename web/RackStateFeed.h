#pragma once

#include "automation/RackControls.h"
#include "model/ModelChangeWatch.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// How the browser remote learns of changes: every value a page shows (each control of racks 1..8 by
// its automation name, and whether the rack has a slot), looked at after the model changed while a
// page is open (at most once per shortestGapMs, as OSC feedback does). What differs from the last look
// goes out as one JSON message:
//   {"type":"values","values":{"1/ch3.pad":1,"1/present":1,...}}
// Whichever source changed a value (the window, OSC, a browser, the rack's report), it shows here.
//
// Message thread only.
class RackStateFeed
{
public:
    // Looks are at least this far apart: a page gets at most 100 messages a second.
    static constexpr int shortestGapMs = 10;

    using Send = std::function<void (std::string message)>;

    RackStateFeed (RackModel&, Send sendChanges);

    // Looks after changes while anyone listens; not when nobody does.
    void setListening (bool);

    // Looks now (sending what changed), then gives every value as one message, for a page that just
    // opened: what it holds plus the changes sent after it is the state.
    std::string everything();

private:
    // One look now: sends what changed.
    void look();
    std::string messageOf (const std::vector<size_t>& indices) const;

    struct Shown
    {
        std::string key;          // "R/chC.NAME", "R/NAME" or "R/present"
        int rack = 0;
        std::optional<ControlTable::Address> address;   // none for "present"
        juce::var value;
    };

    juce::var currentValue (const Shown&) const;

    RackControls controls;
    Send send;
    std::vector<Shown> shown;
    ModelChangeWatch changes;
};
