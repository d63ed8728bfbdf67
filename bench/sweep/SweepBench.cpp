// Sweeps 127.0.0.0/24 from 127.0.0.1 with three fake racks at 127.0.0.11..13 and a peer at 127.0.0.14
// that closes each connection as soon as it accepts it (all on a free port of their own; every other
// host refuses), then the same with a silent peer at 127.0.0.15 too, which accepts and never answers,
// so that its probe waits out the reply wait. Prints, per sweep, the wall time, the peak thread count,
// the peak resident memory above the idle process and the context switches of the sweep (the whole
// process's less the bench's own waiting and watching threads). Goals: at most 2.7 s, 260 threads and
// 20 MB above idle.
//
//   build/bin/bench-sweep [sweeps]

#include "support/FakeDiscoveryDevice.h"
#include "ProcessFigures.h"

#include "discovery/NetworkDiscovery.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
    using Answer = FakeDiscoveryDevice::Answer;

    struct Sweep
    {
        double seconds;
        long peakThreads;
        double peakMegabytesAboveIdle;
        long contextSwitches;
        size_t racksFound;
    };

    Sweep measureOneSweep (NetworkDiscovery& discovery)
    {
        const long idleKilobytes = ProcessFigures::residentKilobytes();
        ProcessFigures::resetPeakResidentSize();

        std::atomic<bool> sweeping { true };
        std::atomic<long> peakThreads { ProcessFigures::threadCount() };
        std::atomic<long> monitorSwitches { 0 };
        std::thread monitor ([&]
        {
            const long before = ProcessFigures::threadContextSwitches();

            while (sweeping)
            {
                peakThreads = std::max (peakThreads.load(), ProcessFigures::threadCount());
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }

            monitorSwitches = ProcessFigures::threadContextSwitches() - before;
        });

        const long switchesBefore = ProcessFigures::contextSwitches();
        const long ownSwitchesBefore = ProcessFigures::threadContextSwitches();
        const auto start = std::chrono::steady_clock::now();
        discovery.startScan();

        while (! discovery.isIdle())
            std::this_thread::sleep_for (std::chrono::microseconds (500));

        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const long ownSwitches = ProcessFigures::threadContextSwitches() - ownSwitchesBefore;
        sweeping = false;
        monitor.join();
        const long switches = ProcessFigures::contextSwitches() - switchesBefore - ownSwitches - monitorSwitches;

        return { elapsed.count(), peakThreads.load(), (double) (ProcessFigures::peakResidentKilobytes() - idleKilobytes) / 1024.0,
                 switches, discovery.copyDevices().size() };
    }

    // Runs the sweeps over the fakes and prints a line each and the worst.
    void measure (const char* title, const std::vector<FakeDeviceNetwork::Member>& members, int sweeps)
    {
        FakeDeviceNetwork fakes (members);
        NetworkDiscovery::Settings settings;
        settings.localAddresses = [] { return std::vector<juce::String> { "127.0.0.1" }; };
        settings.port = fakes.port();
        NetworkDiscovery discovery (false, settings);

        // The fakes' I/O threads, and the watching thread while a sweep runs, belong to the bench.
        const long benchThreads = (long) members.size() + 1;

        std::printf ("\n%s\n", title);
        std::printf ("idle process: %ld threads (main, discovery I/O, %zu fakes), %.1f MB resident\n",
                     ProcessFigures::threadCount(), members.size(), (double) ProcessFigures::residentKilobytes() / 1024.0);
        std::printf ("%-6s %10s %13s %22s %18s %12s\n", "sweep", "wall [s]", "peak threads", "peak RSS above idle",
                     "context switches", "racks found");

        Sweep worst { 0, 0, 0, 0, 3 };

        for (int i = 1; i <= sweeps; ++i)
        {
            const auto sweep = measureOneSweep (discovery);
            std::printf ("%-6d %10.3f %13ld %19.1f MB %18ld %12zu\n", i, sweep.seconds, sweep.peakThreads,
                         sweep.peakMegabytesAboveIdle, sweep.contextSwitches, sweep.racksFound);

            worst = { std::max (worst.seconds, sweep.seconds), std::max (worst.peakThreads, sweep.peakThreads),
                      std::max (worst.peakMegabytesAboveIdle, sweep.peakMegabytesAboveIdle),
                      std::max (worst.contextSwitches, sweep.contextSwitches), std::min (worst.racksFound, sweep.racksFound) };
        }

        std::printf ("worst: %.3f s (goal <= 2.7), %ld threads without the bench's own %ld (goal <= 260), "
                     "%.1f MB above idle (goal <= 20), %ld context switches, %zu of 3 racks\n",
                     worst.seconds, worst.peakThreads - benchThreads, benchThreads, worst.peakMegabytesAboveIdle,
                     worst.contextSwitches, worst.racksFound);
    }
}

int main (int argc, char** argv)
{
    const int sweeps = argc > 1 ? std::max (1, std::atoi (argv[1])) : 3;

    std::vector<FakeDeviceNetwork::Member> members {
        { "127.0.0.11", { DeviceType::rack, "Rack 11", fakeMac (11), 3 } },
        { "127.0.0.12", { DeviceType::rack, "Rack 12", fakeMac (12), 3 } },
        { "127.0.0.13", { DeviceType::rack, "Rack 13", fakeMac (13), 3 } },
        { "127.0.0.14", { DeviceType::rack, "Closer", fakeMac (14), 3 }, Answer::closeAtOnce },
    };

    std::printf ("sweeps of 127.0.0.0/24 (253 hosts) from 127.0.0.1\n");
    measure ("3 racks, a peer that closes at once (.14), 249 hosts that refuse", members, sweeps);

    members.push_back ({ "127.0.0.15", { DeviceType::rack, "Mute", fakeMac (15), 3 }, Answer::silence });
    measure ("the same and a silent peer (.15): its probe waits the 2.5 s reply wait", members, sweeps);
    return 0;
}
