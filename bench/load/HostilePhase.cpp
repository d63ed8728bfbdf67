// A hostile rack in slot 0 (127.0.0.131, an emulator of its own) next to seven well-behaved racks, once
// for each fault the emulator can play. The fault hits the first connection only (or, for a refusing
// rack, lasts until the rack is started again without it). While it lasts the user keeps changing the
// other racks; afterwards the run checks that the process is still up with its memory bounded, that
// the other racks' commands went out and their reports are still applied, that no broken frame was
// ever applied to slot 0, and that slot 0 is served again once its rack behaves.

#include "AppSession.h"
#include "Emulators.h"
#include "MessageThread.h"
#include "Phases.h"
#include "UserAtThePanel.h"

#include <atomic>
#include <thread>

using ProcessFigures::steadySeconds;

namespace
{
    // How slot 0 comes back once its rack behaves again.
    enum class Recovery
    {
        byItself,        // the link breaks; the worker reconnects and the next connection is healthy
        staysConnected,  // nothing breaks: the bad frames are ignored
        userReticks,     // the link never breaks, so the worker never notices; re-ticking the rack helps
        rackRestarted    // the rack listens again
    };

    struct Fault
    {
        const char* name;
        juce::StringArray arguments;
        const char* faultInLog; // how the emulator's log names the fault once played (none: it lasts)
        Recovery recovery;
    };

    const Fault faults[] = {
        { "wrong magic", { "--wrong-magic-after", "2" }, "wrong-magic", Recovery::byItself },
        { "huge length", { "--huge-length-after", "2" }, "huge-length", Recovery::byItself },
        { "reset mid-frame", { "--reset-after", "2" }, "reset-mid-frame", Recovery::byItself },
        { "close", { "--close-after", "2" }, "close-after", Recovery::byItself },
        { "silence", { "--silent-after", "0" }, nullptr, Recovery::userReticks },
        { "odd lengths", { "--odd-lengths" }, nullptr, Recovery::staysConnected },
        { "refuse", { "--refuse" }, nullptr, Recovery::rackRestarted },
    };

    constexpr int hostileSlot = 0;

    // The emulator's answer to a broken frame is a channel-0 report of 127s; seeing one in the model
    // would mean a broken frame was applied. Watches slot 0 from its own thread until stopped.
    class GarbageWatch
    {
    public:
        explicit GarbageWatch (RackModel& model)
            : watcher ([this, &model] {
                  while (! stopped)
                  {
                      if (model.rack (hostileSlot).values[Param::lineGain] == 127)
                          seen = true;
                      std::this_thread::sleep_for (std::chrono::milliseconds (1));
                  }
              })
        {
        }

        ~GarbageWatch() { stop(); }

        bool stop()
        {
            stopped = true;
            if (watcher.joinable())
                watcher.join();
            return seen;
        }

    private:
        std::atomic<bool> stopped { false }, seen { false };
        std::thread watcher;
    };

    int connectionsStarted (const std::vector<testsupport::LogLine>& log)
    {
        int highest = 0;
        for (const auto& line : log)
            if (line.isFrame ("in") && line.payload.startsWith ("64"))
                highest = juce::jmax (highest, line.connection);
        return highest;
    }

    // When the fault was played: its out-frame, or the close it caused.
    double firstFaultTime (const std::vector<testsupport::LogLine>& log, const char* fault)
    {
        for (const auto& line : log)
            if ((line.isFrame ("out") && line.all["fault"].toString() == fault)
                || (line.event == "closed" && line.all["reason"].toString() == fault))
                return line.time;
        return 0;
    }

    double startTimeOnConnection (const std::vector<testsupport::LogLine>& log, int connection)
    {
        for (const auto& line : log)
            if (line.isFrame ("in") && line.connection == connection && line.payload.startsWith ("64"))
                return line.time;
        return 0;
    }

    void runOneFault (const Fault& fault, const RunOptions& options, Report& report)
    {
        report.section ("hostile rack in slot 0: " + juce::String (fault.name));

        juce::StringArray healthyArguments { "--indicator-rate", "15" };
        for (int slot = 1; slot < rackSlotCount; ++slot)
            healthyArguments.addArray ({ "--rack", rackAddress (slot) });

        juce::StringArray hostileArguments { "--indicator-rate", "15", "--rack", rackAddress (hostileSlot) };
        hostileArguments.addArray (fault.arguments);
        hostileArguments.addArray ({ "--faulty-connections", "1" });

        Emulator healthy, hostile;
        if (! healthy.start (healthyArguments) || ! hostile.start (hostileArguments))
        {
            report.check ("rack emulators started", false);
            return;
        }

        AppSession session (0, 1);
        UserAtThePanel user (session.app());
        GarbageWatch garbage (session.model());
        const auto bothLogs = [&] {
            auto log = healthy.log();
            const auto more = hostile.log();
            log.insert (log.end(), more.begin(), more.end());
            return log;
        };

        report.check ("the seven other racks connected", waitUntil ([&] { return session.allConnected (1); }));

        if (fault.faultInLog != nullptr)
            report.check ("the fault was played",
                          waitUntil ([&] { return firstFaultTime (hostile.log(), fault.faultInLog) > 0; }, std::chrono::seconds (10), std::chrono::milliseconds (50)));

        const auto residentBefore = ProcessFigures::residentKilobytes();
        const auto start = steadySeconds();

        // The user works on the other racks while slot 0 misbehaves, one change every 200 ms.
        for (int step = 0; ProcessFigures::secondsSince (start) < options.faultSeconds; ++step)
        {
            user.selectRack (1 + step % (rackSlotCount - 1));
            user.makeChange();
            juce::Thread::sleep (200);
        }

        if (fault.recovery == Recovery::userReticks)
        {
            // Commands still reach the silent rack, and nothing it could have said was applied.
            user.selectRack (hostileSlot);
            user.makeChange();
            report.check ("a silent rack still receives its commands; the link is never found broken",
                          session.connected (hostileSlot) && connectionsStarted (hostile.log()) == 1);
            report.check ("a silent rack's slot gets no reports", user.reportsApplied (hostileSlot, hostileSlot, 3000) == 0);
        }

        auto delivery = user.waitForDelivery (bothLogs, 15000);
        report.check ("the other racks' changes reached them", delivery.complete(), delivery.describe());

        const int applied = user.reportsApplied (1, rackSlotCount - 1, 5000);
        report.check ("the other racks' reports still applied", applied == rackSlotCount - 1,
                      juce::String (applied) + " of 7");

        // Slot 0 comes back.
        auto recoveryStartWall = wallSeconds();
        int healthyConnection = 2;

        if (fault.recovery == Recovery::userReticks)
        {
            onMessageThread ([&] { session.app().requestReconnect (hostileSlot); });
        }
        else if (fault.recovery == Recovery::rackRestarted)
        {
            hostile.stop();
            report.check ("the refusing rack restarted without the fault",
                          hostile.start ({ "--indicator-rate", "15", "--rack", rackAddress (hostileSlot) }));
            recoveryStartWall = wallSeconds();
            healthyConnection = 1;
        }
        else if (fault.recovery == Recovery::staysConnected)
        {
            healthyConnection = 1;
        }

        const bool back = waitUntil ([&] {
            return connectionsStarted (hostile.log()) >= healthyConnection && session.connected (hostileSlot);
        }, std::chrono::seconds (20), std::chrono::milliseconds (50));

        const auto hostileLog = hostile.log();
        const auto startedAt = startTimeOnConnection (hostileLog, healthyConnection);
        const auto faultAt = fault.faultInLog != nullptr ? firstFaultTime (hostileLog, fault.faultInLog) : 0.0;

        if (fault.recovery == Recovery::staysConnected)
            report.check ("slot 0 stayed on its first connection", back && connectionsStarted (hostileLog) == 1);
        else
            report.check ("slot 0 connected again once its rack behaved", back);

        if (back && fault.recovery == Recovery::byItself && faultAt > 0)
            report.figure ("fault to StartCommand on the new connection",
                           juce::String::formatted ("%.2f s (worker tick after a broken link: 2 s)", startedAt - faultAt));
        else if (back && fault.recovery == Recovery::userReticks)
            report.figure ("re-tick to StartCommand on the new connection",
                           juce::String::formatted ("%.2f s", startedAt - recoveryStartWall));
        else if (back && fault.recovery == Recovery::rackRestarted)
            report.figure ("rack listening again to StartCommand",
                           juce::String::formatted ("%.2f s (connect attempts every 2 s while refused)",
                                                    startedAt - recoveryStartWall));

        if (back)
        {
            user.selectRack (hostileSlot);
            user.makeChange();
            delivery = user.waitForDelivery (bothLogs, 15000);
            report.check ("slot 0's change reached its rack", delivery.complete(), delivery.describe());
            report.check ("slot 0's reports applied", user.reportsApplied (hostileSlot, hostileSlot, 5000) == 1);
        }

        report.check ("no broken frame ever applied to slot 0", ! garbage.stop());

        const auto residentAfter = ProcessFigures::residentKilobytes();
        const auto growthMB = (double) (residentAfter - residentBefore) / 1024.0;
        report.figure ("RSS during the fault and recovery",
                       juce::String::formatted ("%.1f MB -> %.1f MB (peak so far %.1f MB)", residentBefore / 1024.0,
                                                residentAfter / 1024.0, ProcessFigures::peakResidentKilobytes() / 1024.0),
                       "bounded: growth <= 2 MB", growthMB <= 2.0);

        const auto closeSeconds = session.close();
        report.figure ("close", juce::String::formatted ("%.3f s", closeSeconds), "<= 3 s", closeSeconds <= 3.0);
        report.check ("process still up, emulators stopped cleanly", healthy.stop() == 0 && hostile.stop() == 0);
    }
}

void runHostileRacks (const RunOptions& options, Report& report)
{
    for (const auto& fault : faults)
        runOneFault (fault, options, report);
}
