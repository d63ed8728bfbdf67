// OSC figures, against build/bin/rack-emulator on loopback, through a rack session with its OSC
// service as the application runs it:
//   message to wire: an OSC set of one channel's gain sent at a random moment to a quiet rack; the
//   time until the rack emulator receives the SettingsCommand is taken from its log (200 samples;
//   p50, p99, max);
//   stream: 1,000 OSC sets a second spread over eight racks' 64 channels for the given time (60 s by
//   default); meanwhile a query's round trip is timed every 100 ms (responsiveness) and the resident
//   size sampled each second (memory); at the end the last value of every channel must reach its rack.
// Run: build/bin/bench-osc [SECONDS] (racks on 127.0.93.11..18, OSC on a free loopback port).

#include "automation/OscDecoder.h"
#include "session/RackSession.h"
#include "ProcessFigures.h"
#include "support/RackEmulator.h"
#include "support/Waits.h"

#include <juce_osc/juce_osc.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

namespace
{
    constexpr int rackCount = 8;

    juce::String rackAddress (int k) { return "127.0.93." + juce::String (11 + k); }

    // A client socket that sends OSC to the service and reads its answers.
    struct Client
    {
        juce::DatagramSocket socket;
        juce::OSCSender sender;

        explicit Client (int port)
        {
            socket.bindToPort (0, "127.0.0.1");
            sender.connectToSocket (socket, "127.0.0.1", port);
        }

        bool awaitAnswer (int timeoutMs)
        {
            char buffer[1024];
            return socket.waitUntilReady (true, timeoutMs) > 0 && socket.read (buffer, sizeof (buffer), false) > 0;
        }
    };

    struct Bench
    {
        testsupport::RackEmulator emulator;
        juce::TemporaryFile dataFolder;
        std::unique_ptr<RackSession> session;
        int port = 0;

        bool start()
        {
            juce::StringArray arguments { "--indicator-rate", "0" };

            for (int k = 0; k < rackCount; ++k)
                arguments.addArray ({ "--rack", rackAddress (k) + ",Bench " + juce::String (k + 1) });

            if (! emulator.start (arguments))
                return fail (emulator.failure);

            RackSession::Places places;
            places.discovery.localAddresses = [] { return std::vector<juce::String> { "127.0.93.1" }; };
            places.dataFolder = places.earlierDataFolder = dataFolder.getFile();
            places.workerStartDelayMs = 0;
            places.usesSettingsFile = false;
            places.pushesRackWideSettings = false;
            session = std::make_unique<RackSession> (std::move (places));

            if (! runLoopUntil ([this] { return ! session->isSweeping() && session->devices().size() == rackCount; },
                                std::chrono::seconds (60)))
                return fail ("the sweep did not find the racks");

            for (int row = 0; row < rackCount; ++row)
                session->setTicked (row, true);

            const auto allConnected = [this] {
                for (int slot = 0; slot < rackCount; ++slot)
                    if (session->model().rack (slot).values[Param::commsConnected] == 0)
                        return false;
                return true;
            };

            if (! runLoopUntil (allConnected, std::chrono::seconds (30)))
                return fail ("the racks did not connect");

            OscOptions options;
            options.port = 0;

            if (const auto problem = session->startOsc (options); problem.isNotEmpty())
                return fail (problem);

            port = session->oscStatus().fromLastOccurrenceOf (" ", false, false).getIntValue();
            return true;
        }

        static bool fail (const juce::String& why)
        {
            std::fprintf (stderr, "%s\n", why.toRawUTF8());
            return false;
        }

        // The rack number (button order) of slot 0's rack, and its address.
        int rackOfSlot (int slot) const
        {
            for (int button = 0; button < rackCount; ++button)
                if (session->model().slotOfButton (button) == slot)
                    return button + 1;
            return 0;
        }
    };

    // The system's count of UDP datagrams dropped for a full receive buffer (Linux, this network
    // namespace), or 0 where it cannot be read.
    long udpReceiveBufferErrors()
    {
        const auto lines = juce::StringArray::fromLines (juce::File ("/proc/net/snmp").loadFileAsString());

        for (int i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].startsWith ("Udp:") && lines[i + 1].startsWith ("Udp:"))
            {
                const auto names = juce::StringArray::fromTokens (lines[i], " ", {});
                const auto values = juce::StringArray::fromTokens (lines[i + 1], " ", {});
                return values[names.indexOf ("RcvbufErrors")].getLargeIntValue();
            }

        return 0;
    }

    bool measureMessageToWire (Bench& bench)
    {
        constexpr int samples = 200;
        Client client (bench.port);
        testsupport::LogTail tail (bench.emulator.logFile);
        const int rack = bench.rackOfSlot (0);
        const auto address = bench.session->model().rack (0).address.get();
        std::mt19937 random (2260);
        std::uniform_int_distribution<int> pauseMs (5, 60);
        std::vector<double> latenciesMs;

        for (int i = 0; i < samples; ++i)
        {
            runLoopFor (std::chrono::milliseconds (pauseMs (random)));
            tail.newLines();

            // Every sample's gain differs from the one before, so its command is new on the wire.
            const int step = i % 50;
            const double sentAt = testsupport::wallClockSeconds();
            client.sender.send (juce::OSCMessage ("/tarn/rack/" + juce::String (rack) + "/ch/4/gain", 20 + step));
            const auto expectedEnd = juce::String::toHexString (step & 0xff).paddedLeft ('0', 2);

            double receivedAt = 0;
            const bool received = runLoopUntil ([&] {
                for (auto& line : tail.newLines())
                    if (line.rack == address && line.isFrame ("in") && line.payload.startsWith ("6303")
                        && line.payload.substring (22, 24) == expectedEnd)
                        receivedAt = line.time;
                return receivedAt > 0;
            }, std::chrono::seconds (5));

            if (! received)
                return Bench::fail ("sample " + juce::String (i) + ": the command never arrived");

            latenciesMs.push_back ((receivedAt - sentAt) * 1000.0);
        }

        const auto summary = ProcessFigures::summarise (latenciesMs);
        std::printf ("OSC message to wire, quiet rack, %d samples: p50 %.2f ms, p99 %.2f ms, max %.2f ms (goal: p50 <= 2)\n",
                     samples, summary.p50, summary.p99, summary.max);
        return true;
    }

    bool measureStream (Bench& bench, int seconds)
    {
        constexpr int perSecond = 1000;
        std::map<std::pair<int, int>, int> lastStep;   // (slot, channel) -> mic step last sent
        std::atomic<bool> sending { true };
        std::vector<double> roundTripsMs;

        std::map<int, int> slotOfRack;
        for (int slot = 0; slot < rackCount; ++slot)
            slotOfRack[bench.rackOfSlot (slot)] = slot;

        // Every channel on the mic input first, so that each gain set moves the mic gain.
        {
            Client client (bench.port);

            for (int rack = 1; rack <= rackCount; ++rack)
                for (int channel = 1; channel <= 8; ++channel)
                    client.sender.send (juce::OSCMessage ("/tarn/rack/" + juce::String (rack) + "/ch/" + juce::String (channel) + "/input",
                                                          juce::String ("mic")));

            const auto allOnMic = [&] {
                for (int slot = 0; slot < rackCount; ++slot)
                    for (int channel = 0; channel < 8; ++channel)
                        if (bench.session->model().rack (slot).values[Param::inputSelect + channel] != 0)
                            return false;
                return true;
            };

            if (! runLoopUntil (allOnMic))
                return Bench::fail ("the inputs did not all turn to mic");
        }

        // The sender: message k goes at k ms, to rack k % 8, channel (k / 8) % 8.
        std::thread sender ([&] {
            Client client (bench.port);
            const auto start = std::chrono::steady_clock::now();

            for (long k = 0; k < (long) seconds * perSecond; ++k)
            {
                std::this_thread::sleep_until (start + std::chrono::microseconds (k * 1000000 / perSecond));
                const int rack = (int) (k % rackCount) + 1;
                const int channel = (int) ((k / rackCount) % 8) + 1;
                const int step = (int) ((k * 7) % 51);
                client.sender.send (juce::OSCMessage ("/tarn/rack/" + juce::String (rack) + "/ch/" + juce::String (channel) + "/gain",
                                                      20 + step));
                lastStep[{ slotOfRack.at (rack), channel - 1 }] = step;
            }

            sending = false;
        });

        // The prober: a query's round trip every 100 ms.
        std::thread prober ([&] {
            Client client (bench.port);

            while (sending)
            {
                const auto askedAt = ProcessFigures::steadySeconds();
                client.sender.send (juce::OSCMessage ("/tarn/rack/1/connected"));

                if (client.awaitAnswer (5000))
                    roundTripsMs.push_back (ProcessFigures::secondsSince (askedAt) * 1000.0);

                std::this_thread::sleep_for (std::chrono::milliseconds (100));
            }
        });

        const auto dropsBefore = udpReceiveBufferErrors();
        std::vector<double> times, residentMb;
        const auto startedAt = ProcessFigures::steadySeconds();

        while (sending)
        {
            runLoopFor (std::chrono::milliseconds (1000));
            times.push_back (ProcessFigures::secondsSince (startedAt));
            residentMb.push_back ((double) ProcessFigures::residentKilobytes() / 1024.0);
        }

        sender.join();
        prober.join();

        // Every channel's last value reaches its rack: the channels whose last command on the wire
        // carries another value.
        const auto channelsBehind = [&] {
            std::map<std::pair<int, int>, int> seen;
            for (const auto& line : bench.emulator.log())
                for (int slot = 0; slot < rackCount; ++slot)
                    if (line.isFrame ("in") && line.rack == bench.session->model().rack (slot).address.get()
                        && line.payload.startsWith ("63") && line.payload.length() == 40)
                    {
                        const int channel = line.payload.substring (2, 4).getHexValue32();
                        if (channel < 8)
                            seen[{ slot, channel }] = line.payload.substring (22, 24).getHexValue32();
                    }

            int behind = 0;
            for (const auto& [key, step] : lastStep)
                behind += seen.count (key) == 0 || seen[key] != step ? 1 : 0;
            return behind;
        };

        const bool arrived = runLoopUntil ([&] { return channelsBehind() == 0; }, std::chrono::seconds (30));
        const auto trips = ProcessFigures::summarise (roundTripsMs);
        const auto summaryRss = ProcessFigures::summarise (residentMb);

        std::printf ("OSC stream, %d s at %d sets/s over %d racks: last values on the wire: %d of %zu channels\n", seconds,
                     perSecond, rackCount, (int) lastStep.size() - (arrived ? 0 : channelsBehind()), lastStep.size());
        std::printf ("  datagrams the kernel dropped for a full receive buffer: %ld\n", udpReceiveBufferErrors() - dropsBefore);
        std::printf ("  query round trip during the stream, %zu samples: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                     trips.count, trips.p50, trips.p99, trips.max);
        std::printf ("  resident size: first %.1f MB, last %.1f MB, max %.1f MB, slope %.3f MB/min\n",
                     residentMb.front(), residentMb.back(), summaryRss.max,
                     ProcessFigures::slope (times, residentMb) * 60.0);
        return arrived;
    }
}

int main (int argc, char* argv[])
{
    const int seconds = argc > 1 ? juce::jmax (1, atoi (argv[1])) : 60;
    juce::MessageManager::getInstance();
    int result = 1;

    {
        Bench bench;

        if (bench.start() && measureMessageToWire (bench) && measureStream (bench, seconds))
            result = 0;

        bench.session.reset();
        bench.emulator.stop();
    }

    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return result;
}
