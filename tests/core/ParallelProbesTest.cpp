/*
 * Tests that ParallelProbes::probeEveryHost probes each host of a sweep exactly once, on threads
 * named after the host's last number, with all probes running at the same time. ProbeLog's probe
 * records a count and a thread name per host under a mutex, and tracks the peak number of probes
 * in flight. LimitedPlatform's thread starter throws once its limit of live threads is reached.
 * That shows that hosts refused a thread are still probed later in the same sweep.
 */
#include "discovery/ParallelProbes.h"
#include "discovery/SweepAddresses.h"
#include "platform/Platform.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <system_error>

namespace
{
    // Counts the probes per host and the threads they ran on.
    struct ProbeLog
    {
        std::mutex mutex;
        std::map<juce::String, int> probesOfHost;
        std::map<juce::String, juce::String> threadNameOfHost;
        // running counts the probes now in flight, and mostRunning keeps the highest value it has
        // reached.
        std::atomic<int> running { 0 };
        std::atomic<int> mostRunning { 0 };

        ParallelProbes::Probe probe()
        {
            return [this] (const juce::String& host)
            {
                const int now = ++running;
                int most = mostRunning;

                // Raises mostRunning to now unless another probe has already raised it higher. On
                // failure compare_exchange_weak reloads most, so the loop ends once most is at
                // least now.
                while (now > most && ! mostRunning.compare_exchange_weak (most, now)) {}

                // The short sleep keeps probes overlapping, so the peak reflects real concurrency
                // rather than probes that finish instantly.
                std::this_thread::sleep_for (std::chrono::milliseconds (2));

                {
                    const std::lock_guard<std::mutex> lock (mutex);
                    ++probesOfHost[host];
                    threadNameOfHost[host] = Platform::currentThreadName();
                }

                --running;
            };
        }

        void expectEachProbedOnce (const std::vector<juce::String>& hosts)
        {
            EXPECT_EQ (probesOfHost.size(), hosts.size());

            for (const auto& host : hosts)
                EXPECT_EQ (probesOfHost[host], 1) << host;
        }
    };

    // A platform that refuses a thread while `limit` of them are alive.
    struct LimitedPlatform
    {
        explicit LimitedPlatform (int threadLimit) : limit (threadLimit) {}

        ParallelProbes::ThreadStarter starter()
        {
            return [this] (std::function<void()> work)
            {
                ++attempts;

                // fetch_add reserves a place before the check, so two starts that race cannot both
                // slip under the limit. With limit 1, a second start sees 1 and is refused, and
                // the decrement undoes its reservation.
                if (alive.fetch_add (1) >= limit)
                {
                    --alive;
                    throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));
                }

                // The thread gives its place back when its work ends, so alive returns to 0 once
                // every probe thread has finished.
                return std::thread ([this, work = std::move (work)] { work(); --alive; });
            };
        }

        const int limit;
        std::atomic<int> alive { 0 };
        std::atomic<int> attempts { 0 };
    };
}

TEST (ParallelProbes, EveryHostOnAThreadNamedAfterItsLastNumber)
{
    const auto hosts = hostsToProbe ({ "192.168.100.7" });
    ProbeLog log;

    // Each probe waits until every probe has begun, so they can only end if all were started before
    // any was joined; probes run one after another would leave the first waiting to its deadline.
    std::atomic<int> begun { 0 };
    std::atomic<int> probesThatSawAllBegin { 0 };
    const auto probe = log.probe();

    ParallelProbes::probeEveryHost (hosts, [&] (const juce::String& host)
    {
        ++begun;
        if (waitUntil ([&] { return begun.load() == (int) hosts.size(); }))
            ++probesThatSawAllBegin;
        probe (host);
    });

    log.expectEachProbedOnce (hosts);
    EXPECT_EQ (log.threadNameOfHost["192.168.100.254"], "Probe .254");
    EXPECT_EQ (log.threadNameOfHost["192.168.100.1"], "Probe .1");
    EXPECT_EQ (probesThatSawAllBegin, (int) hosts.size()) << "the probes did not all run at once";
}

TEST (ParallelProbes, RefusedThreadsAreProbedLaterInTheSameSweep)
{
    const auto hosts = hostsToProbe ({ "10.1.2.3" });

    for (int limit : { 10, 1, 0 })
    {
        LimitedPlatform platform (limit);
        ProbeLog log;
        ParallelProbes::probeEveryHost (hosts, log.probe(), platform.starter());

        log.expectEachProbedOnce (hosts);
        // With limit 0 no thread is ever granted, yet every host is still probed. The peak may
        // therefore be 1: at most one probe runs at a time.
        EXPECT_LE (log.mostRunning, std::max (limit, 1)) << "limit " << limit;
        EXPECT_EQ (platform.alive, 0);
    }
}
