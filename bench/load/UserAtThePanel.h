#pragma once

#include "AppUnderLoad.h"
#include "comms/RackProtocol.h"
#include "ProcessFigures.h"
#include "support/RackEmulator.h"

#include <vector>

// Makes the user's changes at the front panel, through the panels' own callbacks, and keeps the exact
// command each one must bring to its rack: the SettingsCommand the worker builds from the model right
// after the change. Called from the director thread; the clicks themselves run on the message thread.
class UserAtThePanel
{
public:
    explicit UserAtThePanel (AppUnderLoad& appToUse) : app (appToUse) {}

    void selectRack (int slot);

    // The next change on the selected rack, in turn: a mic gain knob moved to a new step or a pad
    // button click on channels 0..6, a mono button click as every eighth change.
    void makeChange();

    // Makes room for this many changes' records at once, so that a long run's memory figures show the
    // application's memory and not these records growing.
    void keepRoomFor (int changes);

    // A change has reached its rack when the last command for its channel (or the rack-wide settings)
    // before the next change of the same, or the last at all, carries it exactly.
    struct Delivery
    {
        int made = 0;
        int arrived = 0;
        int superseded = 0; // changed again before anything was sent: a flag set twice is sent once
        ProcessFigures::Summary latencyMs; // change to the emulator's receipt (wall clocks)
        juce::StringArray missing;

        bool complete() const { return missing.isEmpty() && arrived + superseded == made; }
        juce::String describe() const;
    };

    // Waits (up to timeoutMs) until every change made so far arrived in one of the logs.
    Delivery waitForDelivery (const std::function<std::vector<testsupport::LogLine>()>& readLogs, int timeoutMs) const;

    // Writes a value no rack reports (lineGain 99 of channel 5) into the slots without a change flag,
    // so nothing is sent, and waits until reports from the racks have put their values back. Puts the
    // value back itself where none came. Returns the number of slots whose reports were applied.
    int reportsApplied (int firstSlot, int lastSlot, int timeoutMs);

private:
    struct Expected
    {
        juce::String rack;
        RackProtocol::Command command;
        double madeAt; // wall seconds, just before the change was made
    };

    AppUnderLoad& app;
    RackModel scratch; // where the commands the rack must get are built (message thread)
    int changesMade = 0;
    std::vector<Expected> expected;
};
