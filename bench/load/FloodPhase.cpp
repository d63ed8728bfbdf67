// Eight racks flooding: each sends its reports back to back, as fast as the application takes them,
// while the panels refresh and paint and the user changes something every 100 ms (moving through the
// racks, one rack a second). Measures the panels' ticks, resident memory over time, the CPU the flood
// costs and how fast the reports come in; checks that every change reached its rack and that every
// rack's reports are still applied; then closes with the flood running.

#include "AppSession.h"
#include "Emulators.h"
#include "Phases.h"
#include "UserAtThePanel.h"

using ProcessFigures::steadySeconds;

void runFlood (const RunOptions& options, Report& report)
{
    report.section (juce::String::formatted ("eight racks flooding for %.0f s", options.floodSeconds));

    juce::StringArray arguments { "--flood", "--indicator-rate", "0" };
    for (int slot = 0; slot < rackSlotCount; ++slot)
        arguments.addArray ({ "--rack", rackAddress (slot) });

    Emulator racks;
    if (! racks.start (arguments))
    {
        report.check ("rack emulator started", false);
        return;
    }

    AppSession session (0, 0);
    UserAtThePanel user (session.app());

    const bool connected = waitUntil ([&] { return session.allConnected(); });
    report.check ("all eight racks connected", connected);
    session.takeTicks();

    // The run's own records get their room before memory is sampled (at most one refresh per 66 ms,
    // one change per 100 ms), so a long run measures the application's memory alone.
    constexpr double changeEverySeconds = 0.1;
    session.keepRoomForTicks ((int) (options.floodSeconds * 1000 / RackSession::minimumAnnouncementGapMs) + 100);
    user.keepRoomFor ((int) (options.floodSeconds / changeEverySeconds) + 100);

    MemorySamples memory;
    const auto floodStartWall = wallSeconds();
    const auto cpuBefore = ProcessFigures::cpuSeconds();
    const auto start = steadySeconds();

    for (int step = 0; ProcessFigures::secondsSince (start) < options.floodSeconds; ++step)
    {
        if (step % 10 == 0)
        {
            memory.sample();
            user.selectRack ((step / 10) % rackSlotCount);
        }

        user.makeChange();

        const auto next = start + (step + 1) * changeEverySeconds;
        const auto wait = next - steadySeconds();
        if (wait > 0)
            juce::Thread::sleep ((int) (wait * 1000));
    }

    const auto floodSeconds = ProcessFigures::secondsSince (start);
    const auto cpuPercent = (ProcessFigures::cpuSeconds() - cpuBefore) / floodSeconds * 100.0;
    const auto ticks = session.takeTicks();

    reportTicks (report, ticks);
    memory.report (report, "flood", juce::jmin (10.0, floodSeconds / 3));
    report.figure ("CPU of the process while flooded (of one core; 2 cores here)", juce::String::formatted ("%.0f %%", cpuPercent));

    const auto delivery = user.waitForDelivery ([&] { return racks.log(); }, 20000);
    report.check ("every change reached its rack", delivery.complete(), delivery.describe());
    report.figure ("change to command received, under the flood", Report::millis (delivery.latencyMs, 1.0));

    const int applied = user.reportsApplied (0, rackSlotCount - 1, 5000);
    report.check ("every rack's reports still applied", applied == rackSlotCount, juce::String (applied) + " of 8");

    const auto closeSeconds = session.close();
    report.figure ("close with eight racks flooding", juce::String::formatted ("%.3f s", closeSeconds), "<= 3 s",
                   closeSeconds <= 3.0);

    racks.stop();
    const auto log = racks.log();
    double frames = 0;
    for (const auto& line : log)
        if (line.event == "flood" && line.time >= floodStartWall)
            frames += (double) line.all["frames"];

    report.figure ("reports taken in by the application (all eight racks)",
                   juce::String::formatted ("%.0f per second (%.0f in the flood time)", frames / floodSeconds, frames));
}
