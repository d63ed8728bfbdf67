// Sweeps 127.0.0.0/24 from 127.0.0.1 with three fake racks at 127.0.0.11..13 (on a free port of their
// own) and prints, per sweep, the wall time, the peak thread count and the peak resident memory above
// the idle process. Goals: at most 2.7 s, 260 threads and 20 MB above idle.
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
    struct Sweep
    {
        double seconds;
        long peakThreads;
        double peakMegabytesAboveIdle;
        size_t racksFound;
    };

    Sweep measureOneSweep (NetworkDiscovery& discovery)
    {
        const long idleKilobytes = ProcessFigures::residentKilobytes();
        ProcessFigures::resetPeakResidentSize();

        std::atomic<bool> sweeping { true };
        std::atomic<long> peakThreads { ProcessFigures::threadCount() };
        std::thread monitor ([&]
        {
            while (sweeping)
            {
                peakThreads = std::max (peakThreads.load(), ProcessFigures::threadCount());
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

        const auto start = std::chrono::steady_clock::now();
        discovery.startScan();

        while (! discovery.isIdle())
            std::this_thread::sleep_for (std::chrono::microseconds (500));

        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        sweeping = false;
        monitor.join();

        return { elapsed.count(), peakThreads.load(), (double) (ProcessFigures::peakResidentKilobytes() - idleKilobytes) / 1024.0,
                 discovery.copyDevices().size() };
    }
}

int main (int argc, char** argv)
{
    const int sweeps = argc > 1 ? std::max (1, std::atoi (argv[1])) : 3;

    FakeDeviceNetwork racks ({
        { "127.0.0.11", { DeviceType::rack, "Rack 11", fakeMac (11), 3 } },
        { "127.0.0.12", { DeviceType::rack, "Rack 12", fakeMac (12), 3 } },
        { "127.0.0.13", { DeviceType::rack, "Rack 13", fakeMac (13), 3 } },
    });

    NetworkDiscovery discovery (false, { [] { return std::vector<juce::String> { "127.0.0.1" }; }, racks.port() });

    std::printf ("sweep of 127.0.0.0/24 (253 hosts), 3 fake racks on port %u\n", (unsigned) racks.port());
    std::printf ("idle process: %ld threads (main, discovery I/O, 3 fake racks), %.1f MB resident\n",
                 ProcessFigures::threadCount(), (double) ProcessFigures::residentKilobytes() / 1024.0);
    std::printf ("%-6s %10s %13s %22s %12s\n", "sweep", "wall [s]", "peak threads", "peak RSS above idle", "racks found");

    Sweep worst { 0, 0, 0, 3 };

    for (int i = 1; i <= sweeps; ++i)
    {
        const auto sweep = measureOneSweep (discovery);
        std::printf ("%-6d %10.3f %13ld %19.1f MB %12zu\n", i, sweep.seconds, sweep.peakThreads,
                     sweep.peakMegabytesAboveIdle, sweep.racksFound);

        worst = { std::max (worst.seconds, sweep.seconds), std::max (worst.peakThreads, sweep.peakThreads),
                  std::max (worst.peakMegabytesAboveIdle, sweep.peakMegabytesAboveIdle), std::min (worst.racksFound, sweep.racksFound) };
    }

    // The fake racks' three I/O threads and the monitor belong to the bench, not to the application.
    constexpr long benchThreads = 4;
    std::printf ("worst: %.3f s (goal <= 2.7), %ld threads, %ld without the bench's own %ld (goal <= 260), "
                 "%.1f MB above idle (goal <= 20), %zu of 3 racks\n",
                 worst.seconds, worst.peakThreads, worst.peakThreads - benchThreads, benchThreads,
                 worst.peakMegabytesAboveIdle, worst.racksFound);
    return 0;
}
