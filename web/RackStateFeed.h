#pragma once

#include "automation/RackControls.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// How the browser remote learns of changes: every value a page shows (each control of racks 1..8 by
// its automation name, and whether the rack has a slot), looked at every pollPeriodMs while a page is
// open, as OSC feedback does. What differs from the last look goes out as one JSON message:
//   {"type":"values","values":{"1/ch3.pad":1,"1/present":1,...}}
// Whichever source changed a value (the window, OSC, a browser, the rack's report), it shows here.
//
// Message thread only.
class RackStateFeed : private juce::Timer
{
public:
    static constexpr int pollPeriodMs = 10;

    using Send = std::function<void (std::string message)>;

    RackStateFeed (RackModel&, Send sendChanges);
    ~RackStateFeed() override;

    // Looks while anyone listens; stops looking when nobody does.
    void setListening (bool);

    // Looks now (sending what changed), then gives every value as one message, for a page that just
    // opened: what it holds plus the changes sent after it is the state.
    std::string everything();

    // One look now: sends what changed.
    void look();

private:
    void timerCallback() override { look(); }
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
};
