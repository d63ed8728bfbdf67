#include "discovery/SweepAddresses.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
 #include <sched.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

using Texts = std::vector<juce::String>;

TEST (SweepAddresses, LocalAddressesAreIPv4NotLoopbackEachOnce)
{
    EXPECT_EQ (listLocalAddresses ({ "::1", "fe80::1c2:3ff:fe04:506", "127.0.1.1", "10.0.0.7", "192.168.1.4",
                                     "127.0.0.1", "10.0.0.7", "172.16.5.9" }),
               (Texts { "10.0.0.7", "192.168.1.4", "172.16.5.9" }));
    EXPECT_EQ (listLocalAddresses ({ "127.0.0.1", "::1" }), Texts {});
    EXPECT_EQ (listLocalAddresses ({}), Texts {});
}

TEST (SweepAddresses, HostsToProbeCoverEachTwentyFourBitNetworkButTheLocalHost)
{
    const auto hosts = hostsToProbe ({ "10.0.0.7" });
    ASSERT_EQ (hosts.size(), 253u);
    EXPECT_EQ (hosts.front(), "10.0.0.1");
    EXPECT_EQ (hosts[5], "10.0.0.6");
    EXPECT_EQ (hosts[6], "10.0.0.8");
    EXPECT_EQ (hosts.back(), "10.0.0.254");

    // Two local addresses in one network: every host probed twice, each address's own host once less.
    const auto twice = hostsToProbe ({ "127.0.0.1", "127.0.0.2", "not an address" });
    ASSERT_EQ (twice.size(), 506u);
    EXPECT_EQ (std::count (twice.begin(), twice.end(), "127.0.0.11"), 2);
    EXPECT_EQ (std::count (twice.begin(), twice.end(), "127.0.0.1"), 1);
    EXPECT_EQ (std::count (twice.begin(), twice.end(), "127.0.0.2"), 1);
    EXPECT_EQ (twice[253], "127.0.0.1");

    EXPECT_TRUE (hostsToProbe ({}).empty());
}

TEST (SweepAddresses, ProviderGivesTheGivenListUnfiltered)
{
    const SweepAddresses given ({ "127.0.0.1", "127.0.0.2" });
    EXPECT_EQ (given.provider()(), (Texts { "127.0.0.1", "127.0.0.2" }));
}

// The default provider, run in a network namespace that this test creates: a veth pair with addresses in
// 198.18.0.0/15, no route out, gone when the thread that made it ends. Nothing is sent.
TEST (SweepAddresses, HostAddressesInsideANetworkNamespace)
{
   #if ! JUCE_LINUX
    GTEST_SKIP() << "network namespaces are Linux's; the platform tests check the host's addresses here";
   #else
    Texts listed;
    std::string skipReason;

    std::thread ([&]
    {
        // Only this thread (and what it starts) moves into the new namespace.
        if (unshare (CLONE_NEWNET) != 0)
        {
            skipReason = "cannot create a network namespace here (unshare: " + std::string (std::strerror (errno)) + ")";
            return;
        }

        const char* setup =
            "{ ip link set lo up"
            " && ip link add tarn-a type veth peer name tarn-b"
            " && ip addr add 198.18.7.1/24 dev tarn-a"
            " && ip addr add 198.18.9.5/24 dev tarn-a"
            " && ip addr add 198.18.7.1/24 dev tarn-b"
            " && ip link set tarn-a up && ip link set tarn-b up"
            " && { ip -6 addr add fd00:7::1/64 dev tarn-a || true; }; } >/dev/null 2>&1";

        if (std::system (setup) != 0)
        {
            skipReason = "the ip tool could not set up the namespace's interfaces";
            return;
        }

        listed = hostAddressesToSweep();
    }).join();

    if (! skipReason.empty())
        GTEST_SKIP() << skipReason;

    EXPECT_EQ (listed, (Texts { "198.18.7.1", "198.18.9.5" }));
   #endif
}
