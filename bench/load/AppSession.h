#pragma once

#include "AppUnderLoad.h"
#include "Report.h"

#include <memory>
#include <vector>

// One application instance of a phase, seen from the director thread: built, read and closed on the
// message thread, with slots 0..7 holding the racks on rackAddress (0..7).
class AppSession
{
public:
    AppSession (int startDelayMs, int selectedSlot);
    ~AppSession();

    AppUnderLoad& app() { return *instance; }
    RackModel& model() { return instance->model(); }

    bool connected (int slot) const;

    // Every slot from firstSlot on is connected and its rack has reported each channel and its rack-wide
    // settings at least once: a user's change builds on the values the rack reported.
    bool allConnected (int firstSlot = 0) const;

    // The ticks so far, taken away (the log starts empty again).
    TickLog takeTicks();

    // Makes room for this many ticks of each panel at once (see UserAtThePanel::keepRoomFor).
    void keepRoomForTicks (int ticksPerPanel);

    // Tears the application down on the message thread; returns the seconds it took.
    double close();

    double constructedAt = 0;      // steady seconds when construction began
    double constructionSeconds = 0;

    // Set on the message thread when it is called after a channel strip tick.
    void setAfterChannelRefresh (std::function<void (double)>);

private:
    TickLog ticks;
    std::unique_ptr<AppUnderLoad> instance;
};

// Resident memory sampled over a phase.
class MemorySamples
{
public:
    void sample();
    void report (Report&, const juce::String& what, double warmUpSeconds) const;

    long first() const { return kilobytes.empty() ? 0 : kilobytes.front(); }
    long last() const { return kilobytes.empty() ? 0 : kilobytes.back(); }

private:
    double startedAt = ProcessFigures::steadySeconds();
    std::vector<double> seconds;
    std::vector<long> kilobytes;
};

// Durations of the panels' refresh ticks (with the paint of what they marked dirty) against the
// 66 ms period, and the intervals between channel strip ticks.
void reportTicks (Report&, const TickLog&);
