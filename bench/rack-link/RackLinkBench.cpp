// Rack link figures:
//   knob-to-wire latency: a value and its change flag are set as a panel does, and the time until the
//   rack emulator receives the SettingsCommand is taken from its log, 200 samples each on a quiet rack
//   (the last command left 100 ms or more before) and in a burst (the next change 0..60 ms after the
//   last; it waits for the 60 ms mark); p50, p99, max;
//   reply decoding: StateReports and IndicatorReports applied to the model per second;
//   a vanished rack (where network namespaces can be made): how soon a rack that goes silent is seen
//   down, and how soon after it returns its link is made again and started.
// Run: build/bin/bench-rack-link (uses build/bin/rack-emulator on 127.0.0.91).

#include "comms/RackLinkWorker.h"
#include "comms/RackProtocol.h"
#include "support/NamespacePair.h"
#include "support/RackEmulator.h"
#include "support/Waits.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
    template <typename Container>
    std::string toHex (const Container& bytes)
    {
        return juce::String::toHexString (bytes.data(), (int) bytes.size(), 0).toStdString();
    }

    double percentile (std::vector<double> values, double fraction)
    {
        std::sort (values.begin(), values.end());
        const auto index = (size_t) std::min<double> ((double) values.size() - 1, fraction * (double) values.size());
        return values[index];
    }

    struct Pauses
    {
        const char* name;
        int fromMicroseconds, toMicroseconds;
        const char* goals;
    };

    bool measureKnobToWire (const Pauses& pauses)
    {
        constexpr int samples = 200;
        const juce::String address = "127.0.0.91";
        constexpr int slot = 0;

        testsupport::RackEmulator emulator;
        if (! emulator.start ({ "--rack", address, "--indicator-rate", "0" }))
        {
            std::fprintf (stderr, "%s\n", emulator.failure.toRawUTF8());
            return false;
        }

        RackModel model;
        model.user().setAddress (slot, address);
        model.user().setDiscoveryIndex (slot, 0);
        model.user().selectRack (slot);
        RackLinkWorker worker (model, slot, 0);
        testsupport::LogTail tail (emulator.logFile);

        if (! waitUntil ([&] { return model.rack (slot).values[Param::commsConnected] == 1; }))
        {
            std::fprintf (stderr, "the rack link did not come up\n");
            return false;
        }

        std::mt19937 random (2260);
        std::uniform_int_distribution<int> pauseMicroseconds (pauses.fromMicroseconds, pauses.toMicroseconds);
        std::vector<double> latenciesMs;

        for (int i = 0; i < samples; ++i)
        {
            std::this_thread::sleep_for (std::chrono::microseconds (pauseMicroseconds (random)));

            // Every sample's gain differs from the one before it, so its command is new on the wire.
            const double setAt = testsupport::wallClockSeconds();
            model.user().setValue (Param::micGain + 3, i % 50, slot);
            const auto expected = juce::String (toHex (RackProtocol::makeSettingsCommand (model, slot, 3)));

            double receivedAt = 0;
            const bool received = waitUntil ([&] {
                for (auto& line : tail.newLines())
                    if (line.isFrame ("in") && line.payload == expected)
                        receivedAt = line.time;
                return receivedAt > 0;
            }, std::chrono::seconds (5));

            if (! received)
            {
                std::fprintf (stderr, "sample %d: the command never arrived\n", i);
                return false;
            }

            latenciesMs.push_back ((receivedAt - setAt) * 1000.0);
        }

        std::printf ("knob-to-wire latency, %s, %d samples: p50 %.2f ms, p99 %.2f ms, max %.2f ms (goals: %s)\n",
                     pauses.name, samples, percentile (latenciesMs, 0.50), percentile (latenciesMs, 0.99),
                     *std::max_element (latenciesMs.begin(), latenciesMs.end()), pauses.goals);
        return emulator.stop() == 0;
    }

    void measureReplyDecoding()
    {
        // Nine StateReports and an IndicatorReport, as a poll brings them.
        std::vector<std::vector<std::uint8_t>> replies;
        for (std::uint8_t channel = 0; channel <= 8; ++channel)
            replies.push_back ({ 0x0e, channel, 0, 0, 1, 0, 2, 0, 1, 1, 0, 30, 20, 10 });
        replies.push_back ({ 0x03, 0xf0, 0x81 });

        RackModel model;
        constexpr long rounds = 2'000'000;
        const auto start = std::chrono::steady_clock::now();

        for (long round = 0; round < rounds; ++round)
            for (const auto& reply : replies)
                RackProtocol::applyReply (reply.data(), reply.size(), model.reports ((int) (round & 7)));

        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const double count = (double) rounds * (double) replies.size();
        std::printf ("reply decoding: %.1f million reports per second (%.0f reports in %.2f s; goal >= 5)\n",
                     count / elapsed.count() / 1.0e6, count, elapsed.count());
    }

    // A rack in a namespace of its own goes silent (everything it sends back is dropped) and returns,
    // three times; the worker polls as the session does, once a second.
    void measureVanishedRack()
    {
        using testsupport::NamespacePair;
        NamespacePair network;

        if (! network.available())
        {
            std::printf ("vanished rack: skipped (%s)\n", network.failure.c_str());
            return;
        }

        testsupport::RackEmulator emulator;
        if (! emulator.start ({ "--rack", NamespacePair::rackAddress, "--indicator-rate", "0" }, 20000, network.onRackSide()))
        {
            std::printf ("vanished rack: %s\n", emulator.failure.toRawUTF8());
            return;
        }

        RackModel model;
        model.user().setAddress (0, NamespacePair::rackAddress);
        model.user().setDiscoveryIndex (0, 0);
        auto worker = network.makeOnApplicationSide ([&] { return std::make_unique<RackLinkWorker> (model, 0, 0); });
        if (worker == nullptr)
        {
            std::printf ("vanished rack: skipped (cannot move a thread onto the application's side)\n");
            return;
        }

        auto lastPoll = std::chrono::steady_clock::now();
        auto secondsUntil = [&] (auto condition) {
            const auto start = std::chrono::steady_clock::now();
            waitUntil ([&] {
                if (std::chrono::steady_clock::now() - lastPoll >= std::chrono::seconds (1))
                {
                    model.user().requestPoll (0);
                    lastPoll = std::chrono::steady_clock::now();
                }
                return condition();
            }, std::chrono::seconds (30), std::chrono::milliseconds (1));
            return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        };

        auto connections = [&] {
            int newest = 0;
            for (auto& line : emulator.frames (NamespacePair::rackAddress, "in"))
                newest = std::max (newest, line.connection);
            return newest;
        };

        secondsUntil ([&] { return model.linkState (0) == LinkState::connected; });

        for (int round = 1; round <= 3; ++round)
        {
            // Silent for 6 s, so that the next attempt meets a rack that has been back for a while or
            // one that has just returned, at random.
            network.silenceRack (true);
            const double down = secondsUntil ([&] { return model.linkState (0) != LinkState::connected; });
            std::this_thread::sleep_for (std::chrono::milliseconds (2000 + 1000 * round));
            const int before = connections();
            network.silenceRack (false);
            const auto returned = std::chrono::steady_clock::now();
            secondsUntil ([&] { return connections() > before; });
            const double linked = std::chrono::duration<double> (std::chrono::steady_clock::now() - returned).count();
            secondsUntil ([&] { return model.linkState (0) == LinkState::connected; });
            const double started = std::chrono::duration<double> (std::chrono::steady_clock::now() - returned).count();
            std::printf ("vanished rack, round %d: seen down after %.2f s; after it returned, linked in %.2f s, "
                         "started in %.2f s (goals: down <= 4, linked <= 3)\n", round, down, linked, started);
        }

        worker.reset();
        emulator.stop();
    }
}

int main()
{
    measureReplyDecoding();

    const bool measured = measureKnobToWire ({ "quiet rack", 100000, 160000, "p50 <= 1" })
                          && measureKnobToWire ({ "burst", 0, 60000, "p99 <= 61" });
    measureVanishedRack();
    return measured ? 0 : 1;
}
