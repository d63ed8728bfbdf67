#include "model/ModelChangeWatch.h"

#include <cmath>

ModelChangeWatch::ModelChangeWatch (RackModel& m, int gap, std::function<void()> onChange, Filter filter)
    : model (m), gapMs (gap), changed (std::move (onChange)), counts (std::move (filter))
{
}

ModelChangeWatch::~ModelChangeWatch()
{
    setWatching (false);
}

void ModelChangeWatch::setWatching (bool watch)
{
    if (watch == watching)
        return;

    watching = watch;

    if (watch)
        return model.subscribe (this);

    // Once unsubscribed no thread sets the flag any more: what is waiting is dropped.
    model.unsubscribe (this);
    stopTimer();
    cancelPendingUpdate();
    changeWaiting.store (false, std::memory_order_relaxed);
}

void ModelChangeWatch::callAgainAfterGap()
{
    if (watching && ! isTimerRunning())
        startTimer (juce::jmax (1, gapMs));
}

void ModelChangeWatch::rackChanged (int rack, What what) noexcept
{
    if (counts && ! counts (rack, what))
        return;

    changeWaiting.exchange (true, std::memory_order_seq_cst);
    triggerAsyncUpdate();
}

void ModelChangeWatch::handleAsyncUpdate()
{
    if (! changeWaiting.exchange (false, std::memory_order_seq_cst))
        return;

    if (! isTimerRunning())
        callAfterGap();
}

void ModelChangeWatch::callAfterGap()
{
    // The framework's timers count whole milliseconds and may fire a little early: the time is checked
    // again when the timer fires, and the timer set again for what is left.
    const auto left = gapMs - (juce::Time::getMillisecondCounterHiRes() - lastCallMs);

    if (left > 0)
        return startTimer (juce::jmax (1, (int) std::ceil (left)));

    stopTimer();
    lastCallMs = juce::Time::getMillisecondCounterHiRes();
    changed();
}
