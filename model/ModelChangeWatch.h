#pragma once

#include "model/RackModel.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

// Brings the model's changes to the message thread for one subscriber (the session's panels, OSC
// feedback, the browser remote's feed): while it watches, a change wakes the message thread, which
// calls changed() at once when the last call is at least gapMs ago, else when the gap is over. Many
// changes in between make one call, so changed() reads the model as it stands; nothing runs while
// nothing changes.
//
// Threads: built, switched and destroyed on the message thread, where changed() runs. The model's
// threads only call rackChanged: it sets changeWaiting and wakes the message thread.
class ModelChangeWatch : private RackModel::ChangeListener,
                         private juce::AsyncUpdater,
                         private juce::Timer
{
public:
    // Which changes count, asked on the changing thread (so as quick as a listener, see
    // ModelChangeListener); empty: every change.
    using Filter = std::function<bool (int rack, What)>;

    ModelChangeWatch (RackModel&, int gapMs, std::function<void()> changed, Filter = {});
    ~ModelChangeWatch() override;

    // Subscribes to the model or leaves it; while not watching, changed() is not called.
    void setWatching (bool);
    bool isWatching() const { return watching; }

    // Asks for one more call after the gap, changed or not: for a subscriber whose last call left
    // work for later (a capped pass).
    void callAgainAfterGap();

private:
    void rackChanged (int rack, What) noexcept override;
    void handleAsyncUpdate() override;
    void timerCallback() override { callAfterGap(); }
    void callAfterGap();

    RackModel& model;
    const int gapMs;
    const std::function<void()> changed;
    const Filter counts;

    bool watching = false;           // message thread
    double lastCallMs = 0;           // message thread; the high-resolution millisecond counter

    // Set by any thread that announces a change before it wakes the message thread, which takes it.
    // Both are read-modify-writes (sequentially consistent): the message thread's take reads the last
    // value, so a wake-up asked for before the framework's delivery flag was reset (the flag is
    // sequentially consistent too) is never taken as empty; and every set continues the release
    // sequence of the one before, so the take also sees what each changing thread stored before its
    // set (a new connection, a value).
    std::atomic<bool> changeWaiting { false };

    JUCE_DECLARE_NON_COPYABLE (ModelChangeWatch)
};
