/*
 * Runs an AppUnderLoad for the director thread, sending every step that touches it through
 * onMessageThread: building it and assigning slots, swapping out the tick log, reserving room for
 * ticks, and closing it. The session owns the TickLog that the instance's refresher fills, so
 * takeTicks and setAfterChannelRefresh work on the same log on the same thread. MemorySamples
 * pairs elapsed seconds with resident kilobytes and reports growth after a warm-up. reportTicks
 * summarises each panel's ticks against the 66 ms period.
 */
#include "AppSession.h"

#include "Emulators.h"
#include "MessageThread.h"

using ProcessFigures::steadySeconds;

// The time is taken before the instance is built, so constructionSeconds covers building it,
// assigning each slot k to rackAddress (k) and selecting the first rack.
AppSession::AppSession (int startDelayMs, int selectedSlot)
{
    onMessageThread ([&] {
        constructedAt = steadySeconds();
        instance = std::make_unique<AppUnderLoad> (startDelayMs, ticks);

        for (int slot = 0; slot < rackSlotCount; ++slot)
            instance->assign (slot, rackAddress (slot));

        instance->select (selectedSlot);
        constructionSeconds = steadySeconds() - constructedAt;
    });
}

AppSession::~AppSession()
{
    // close resets instance, so the destructor closes only a session that was never closed.
    if (instance != nullptr)
        close();
}

bool AppSession::connected (int slot) const
{
    // A slot counts as connected only when its commsConnected value is exactly 1.
    return instance->model().rack (slot).values[Param::commsConnected] == 1;
}

bool AppSession::allConnected (int firstSlot) const
{
    // Slots below firstSlot are skipped. Each later slot must be connected and must have a nonzero
    // report count for every flag slot from 0 through rackWideFlag inclusive; any zero returns
    // false at once.
    for (int slot = firstSlot; slot < rackSlotCount; ++slot)
    {
        if (! connected (slot))
            return false;

        for (int flagSlot = 0; flagSlot <= rackWideFlag; ++flagSlot)
            if (instance->model().stateReportCount (slot, flagSlot) == 0)
                return false;
    }

    return true;
}

TickLog AppSession::takeTicks()
{
    TickLog taken;
    // Swapping with empty vectors hands the log over without copying and leaves the session's log
    // empty; afterChannelRefresh stays where it is.
    onMessageThread ([&] {
        std::swap (taken.channelStrip, ticks.channelStrip);
        std::swap (taken.masterSection, ticks.masterSection);
    });
    return taken;
}

double AppSession::close()
{
    double seconds = 0;
    onMessageThread ([&] {
        // The instance is reset on the message thread after it has timed its own teardown; a null
        // instance tells the destructor there is nothing left to close.
        seconds = instance->close();
        instance.reset();
    });
    return seconds;
}

void AppSession::keepRoomForTicks (int ticksPerPanel)
{
    onMessageThread ([&] {
        // Both panels get the same reserve, so pushes during a run up to this count do not
        // reallocate.
        for (auto* panelTicks : { &ticks.channelStrip, &ticks.masterSection })
            panelTicks->reserve ((size_t) ticksPerPanel);
    });
}

void AppSession::setAfterChannelRefresh (std::function<void (double)> callback)
{
    // The callback is moved in on the message thread because the refresher calls it there.
    onMessageThread ([&] { ticks.afterChannelRefresh = std::move (callback); });
}

//==============================================================================
void MemorySamples::sample()
{
    // Seconds are counted from when this object was built (startedAt), so the samples and the
    // warm-up share that origin.
    seconds.push_back (ProcessFigures::secondsSince (startedAt));
    kilobytes.push_back (ProcessFigures::residentKilobytes());
}

void MemorySamples::report (Report& report, const juce::String& what, double warmUpSeconds) const
{
    std::vector<double> x, y;

    for (size_t i = 0; i < seconds.size(); ++i)
    {
        // Only samples at or after the warm-up are kept, as minutes against megabytes (kilobytes /
        // 1024).
        if (seconds[i] >= warmUpSeconds)
        {
            x.push_back (seconds[i] / 60.0);
            y.push_back ((double) kilobytes[i] / 1024.0);
        }
    }

    // A growth or slope needs two points, so fewer gives a note in place of a figure.
    if (y.size() < 2)
    {
        report.note (what + ": too few samples");
        return;
    }

    const auto [low, high] = std::minmax_element (y.begin(), y.end());
    // Growth is the last kept sample minus the first, not max minus min: 80.0 MB ending at 80.8 MB
    // passes even if it peaked at 95 MB.
    const auto growth = y.back() - y.front();
    report.figure (what + ", RSS after " + juce::String (warmUpSeconds, 0) + " s warm-up",
                   juce::String::formatted ("%.1f MB -> %.1f MB (min %.1f, max %.1f, slope %+.2f MB/min, %d samples)",
                                            y.front(), y.back(), *low, *high, ProcessFigures::slope (x, y), (int) y.size()),
                   "flat: growth <= 1 MB", growth <= 1.0);
}

//==============================================================================
void reportTicks (Report& report, const TickLog& ticks)
{
    // The same 66 ms the check's label names, in seconds.
    constexpr double periodSeconds = 0.066;

    const auto describe = [&report, periodSeconds] (const juce::String& name, const std::vector<TickLog::Tick>& panelTicks) {
        // The panels refresh only when something they show has changed.
        if (panelTicks.empty())
        {
            report.note (name + ": no refresh (nothing changed)");
            return;
        }

        std::vector<double> refresh, paint, whole, cpu;

        for (const auto& t : panelTicks)
        {
            refresh.push_back (t.refresh);
            // A tick that painted nothing stays out of the paint summary but still counts in
            // whole, as refresh + 0.
            if (t.paint > 0)
                paint.push_back (t.paint);
            whole.push_back (t.refresh + t.paint);
            cpu.push_back (t.cpu);
        }

        const auto wholeSummary = ProcessFigures::summarise (whole);
        report.figure (name + " refresh", Report::millis (ProcessFigures::summarise (refresh)));
        report.figure (name + " paint of the dirty region", Report::millis (ProcessFigures::summarise (paint)));
        report.figure (name + " tick, refresh + paint", Report::millis (wholeSummary), "p99 and max <= 66 ms",
                       wholeSummary.p99 <= periodSeconds && wholeSummary.max <= periodSeconds);
        report.figure (name + " tick, CPU time of the message thread", Report::millis (ProcessFigures::summarise (cpu)));
    };

    describe ("channel strip", ticks.channelStrip);
    describe ("master section", ticks.masterSection);

    std::vector<double> intervals;
    // n channel strip ticks give n - 1 gaps between their start times; master section ticks are
    // not measured.
    for (size_t i = 1; i < ticks.channelStrip.size(); ++i)
        intervals.push_back (ticks.channelStrip[i].start - ticks.channelStrip[i - 1].start);

    if (! intervals.empty())
        report.figure ("channel strip refresh interval (at most one per 66 ms)", Report::millis (ProcessFigures::summarise (intervals)));
}
