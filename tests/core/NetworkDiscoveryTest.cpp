#include "support/FakeDiscoveryDevice.h"
#include "support/Waits.h"

#include "discovery/NetworkDiscovery.h"

#include <gtest/gtest.h>

using Answer = FakeDiscoveryDevice::Answer;
using Texts = std::vector<juce::String>;

namespace
{
    FakeDiscoveryDevice::Identity rack (const std::string& name, int macId)
    {
        return { DeviceType::rack, name, fakeMac (macId), 3 };
    }

    // A reply wait longer than any test holds a device's replies, so that no probe gives up meanwhile.
    constexpr int outlastsHeldReplies = 120000;

    NetworkDiscovery::Settings sweepFrom (const Texts& localAddresses, std::uint16_t port,
                                          int replyWaitMs = NetworkDiscovery::defaultWaitMs)
    {
        NetworkDiscovery::Settings settings;
        settings.localAddresses = [localAddresses] { return localAddresses; };
        settings.port = port;
        settings.replyWaitMs = replyWaitMs;
        return settings;
    }

    std::vector<DeviceRecord> recordsOf (std::initializer_list<const FakeDiscoveryDevice*> devices)
    {
        std::vector<DeviceRecord> records;

        for (const auto* device : devices)
            records.push_back (device->record());

        return records;
    }

    DeviceRecord recordOf (std::uint32_t type, int macId, const char* name)
    {
        DeviceRecord record;
        record.bytes[DeviceRecord::deviceTypeOffset] = (std::uint8_t) type;
        const auto mac = fakeMac (macId);
        std::copy (mac.begin(), mac.end(), record.bytes.begin() + DeviceRecord::macOffset);
        std::copy_n (name, std::strlen (name), record.bytes.begin() + DeviceRecord::nameOffset);
        return record;
    }
}

TEST (NetworkDiscovery, ListKeyedByMacWithOnlyRacksAppended)
{
    NetworkDiscovery discovery (false);
    EXPECT_TRUE (discovery.isIdle());

    const auto first = recordOf (DeviceType::rack, 1, "One");
    const auto second = recordOf (DeviceType::rack, 2, "Two");
    const auto console = recordOf (DeviceType::console, 3, "Desk");
    const auto firstRenamed = recordOf (DeviceType::rack, 1, "Uno");
    const auto firstAsConsole = recordOf (DeviceType::console, 1, "Uno");

    struct Step { const DeviceRecord& record; bool result; std::vector<DeviceRecord> listAfter; };
    const Step steps[] = {
        { first, false, { first } },
        { second, false, { first, second } },
        { console, true, { first, second } },                 // not a rack, not listed: dropped
        { firstRenamed, true, { firstRenamed, second } },     // same MAC: replaced in its place
        { firstAsConsole, true, { firstAsConsole, second } }, // listed MAC: replaced, new type included
    };

    for (const auto& step : steps)
    {
        EXPECT_EQ (discovery.addOrUpdateDevice (step.record), step.result) << step.record.name();
        EXPECT_EQ (discovery.copyDevices(), step.listAfter) << step.record.name();
    }
}

TEST (NetworkDiscovery, IoThreadIsNamed)
{
   #if ! JUCE_LINUX
    GTEST_SKIP() << "reads the names of the process's threads from Linux's /proc; the parallel probes and "
                    "platform tests check thread names here";
   #endif
    NetworkDiscovery discovery (false);

    const auto ioThreadNamed = []
    {
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            if (task.getChildFile ("comm").loadFileAsString().trim() == "Discovery")
                return true;

        return false;
    };

    EXPECT_TRUE (waitUntil (ioThreadNamed)) << "no thread named NetworkDiscover(yContext)";
}

// A sweep of 127.0.0.0/24 from 127.0.0.1 on a port of the test's own: 253 hosts, most of which refuse.
TEST (NetworkDiscovery, SweepListsEachRackOnceInReplyOrder)
{
    FakeDeviceNetwork devices ({
        { "127.0.0.11", rack ("Rack 11", 11) },
        { "127.0.0.12", rack ("Rack 12", 12) },
        { "127.0.0.13", rack ("Rack 13", 13) },
        { "127.0.0.20", { DeviceType::console, "Desk", fakeMac (20), 1 } },
    });

    for (size_t i : { 0, 1, 2 })
        devices[i].holdReplies();

    NetworkDiscovery discovery (true, sweepFrom ({ "127.0.0.1" }, devices.port(), outlastsHeldReplies));
    EXPECT_FALSE (discovery.isIdle());

    ASSERT_TRUE (waitUntil ([&] {
        return devices[0].requestCount (DiscoveryProtocol::deviceQuery) == 1
            && devices[1].requestCount (DiscoveryProtocol::deviceQuery) == 1
            && devices[2].requestCount (DiscoveryProtocol::deviceQuery) == 1; }));

    // The racks answer in the order 13, 11, 12, each once the previous reply is listed.
    for (size_t i : { 2, 0, 1 })
    {
        const auto listedBefore = discovery.copyDevices().size();
        devices[i].releaseReplies (1);
        ASSERT_TRUE (waitUntil ([&] { return discovery.copyDevices().size() == listedBefore + 1; })) << devices[i].address();
    }

    ASSERT_TRUE (waitUntil ([&] { return discovery.isIdle(); }));

    // The console answered too, and is not listed.
    EXPECT_EQ (devices[3].requestCount (DiscoveryProtocol::deviceQuery), 1);
    EXPECT_EQ (discovery.copyDevices(), recordsOf ({ &devices[2], &devices[0], &devices[1] }));

    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (devices[i].requests().size(), 1u) << devices[i].address();
}

// A rack that sends 100 bytes of its record and then stays silent with the connection open: its probe
// gives up at the reply wait (a short one here) and lists nothing. The sweep ends with the connect
// wait of the hosts that refuse.
TEST (NetworkDiscovery, RackSendingPartOfItsRecordIsNotListed)
{
    FakeDeviceNetwork devices ({ { "127.0.0.21", rack ("Short", 21), Answer::hundredBytes } });

    NetworkDiscovery discovery (true, sweepFrom ({ "127.0.0.1" }, devices.port(), 200));
    ASSERT_TRUE (waitUntil ([&] { return discovery.isIdle(); }));

    EXPECT_EQ (devices[0].requests().size(), 1u);
    EXPECT_EQ (devices[0].requestCount (DiscoveryProtocol::deviceQuery), 1);
    EXPECT_TRUE (discovery.copyDevices().empty());
}

TEST (NetworkDiscovery, StartScanDuringASweepDoesNothing)
{
    FakeDeviceNetwork devices ({ { "127.0.0.11", rack ("Held", 11) }, { "127.0.0.12", rack ("Quick", 12) } });
    devices[0].holdReplies();

    NetworkDiscovery discovery (true, sweepFrom ({ "127.0.0.1" }, devices.port(), outlastsHeldReplies));
    ASSERT_TRUE (waitUntil ([&] { return discovery.copyDevices().size() == 1
                                      && devices[0].requestCount (DiscoveryProtocol::deviceQuery) == 1; }));

    discovery.startScan();
    discovery.startScan();

    EXPECT_FALSE (discovery.isIdle());
    EXPECT_EQ (discovery.copyDevices(), recordsOf ({ &devices[1] })) << "the running sweep's list was cleared";

    devices[0].releaseReplies (1);
    ASSERT_TRUE (waitUntil ([&] { return discovery.isIdle(); }));

    EXPECT_EQ (discovery.copyDevices(), recordsOf ({ &devices[1], &devices[0] }));
    EXPECT_EQ (devices[0].requests().size(), 1u);
    EXPECT_EQ (devices[1].requests().size(), 1u);
}

// Two local addresses in one network: every rack is probed twice and listed once.
TEST (NetworkDiscovery, SameMacAnsweringTwiceKeepsItsPlaceWithTheLaterBytes)
{
    FakeDeviceNetwork devices ({ { "127.0.0.11", rack ("Before", 11) }, { "127.0.0.12", rack ("Other", 12) } });
    devices[0].holdReplies();
    devices[1].holdReplies();

    NetworkDiscovery discovery (true, sweepFrom ({ "127.0.0.1", "127.0.0.2" }, devices.port(), outlastsHeldReplies));
    ASSERT_TRUE (waitUntil ([&] { return devices[0].requestCount (DiscoveryProtocol::deviceQuery) == 2
                                      && devices[1].requestCount (DiscoveryProtocol::deviceQuery) == 2; }));

    devices[0].releaseReplies (1);
    ASSERT_TRUE (waitUntil ([&] { return discovery.copyDevices().size() == 1; }));
    devices[1].releaseReplies (2);
    ASSERT_TRUE (waitUntil ([&] { return discovery.copyDevices().size() == 2; }));

    devices[0].setName ("After");
    devices[0].releaseReplies (1);
    ASSERT_TRUE (waitUntil ([&] { return discovery.isIdle(); }));

    const auto listed = discovery.copyDevices();
    ASSERT_EQ (listed.size(), 2u);
    EXPECT_EQ (listed[0], devices[0].record());
    EXPECT_EQ (listed[0].name(), "After");
    EXPECT_EQ (listed[1], devices[1].record());
}

// The probe of the silent device waits for its reply. Destroyed then, the discovery ends the sweep
// without waiting out the reply wait: were it to wait, this test would hang for an hour.
TEST (NetworkDiscovery, DestroyedDuringASweepEndsItWithoutWaitingForReplies)
{
    FakeDeviceNetwork devices ({ { "127.0.0.11", rack ("Mute", 11), Answer::silence } });
    auto discovery = std::make_unique<NetworkDiscovery> (true, sweepFrom ({ "127.0.0.1" }, devices.port(), 3600000));
    ASSERT_TRUE (waitUntil ([&] { return devices[0].requests().size() == 1; }));

    discovery.reset();
    EXPECT_EQ (devices[0].requests().size(), 1u);
}

// Probes wait on their sockets: the hosts that refuse and a peer that closes as soon as it accepts end
// their probes at once, so the sweep ends long before its waits of an hour.
TEST (NetworkDiscovery, RefusedAndClosingHostsEndTheirProbesAtOnce)
{
    FakeDeviceNetwork devices ({ { "127.0.0.11", rack ("Found", 11) }, { "127.0.0.12", rack ("Closer", 12), Answer::closeAtOnce } });

    auto settings = sweepFrom ({ "127.0.0.1" }, devices.port(), 3600000);
    settings.connectWaitMs = 3600000;
    NetworkDiscovery discovery (true, settings);

    ASSERT_TRUE (waitUntil ([&] { return discovery.isIdle(); }));
    EXPECT_EQ (discovery.copyDevices(), recordsOf ({ &devices[0] }));
}

// Hosts named directly are probed as they are, here without any network to sweep; a name that is also
// among the swept hosts is probed once.
TEST (NetworkDiscovery, NamedHostsAreProbedWithoutASweep)
{
    FakeDeviceNetwork devices ({ { "127.0.0.11", rack ("Named", 11) }, { "127.0.0.12", rack ("Unnamed", 12) } });

    auto direct = sweepFrom ({}, devices.port());
    direct.namedHosts = { "127.0.0.11" };
    NetworkDiscovery discovery (true, direct);
    ASSERT_TRUE (waitUntil ([&] { return discovery.isIdle(); }));
    EXPECT_EQ (discovery.copyDevices(), recordsOf ({ &devices[0] }));
    EXPECT_EQ (devices[1].requests().size(), 0u);

    auto both = sweepFrom ({ "127.0.0.1" }, devices.port());
    both.namedHosts = { "127.0.0.11" };
    NetworkDiscovery sweeping (true, both);
    ASSERT_TRUE (waitUntil ([&] { return sweeping.isIdle(); }));
    EXPECT_EQ (sweeping.copyDevices().size(), 2u);
    EXPECT_EQ (devices[0].requests().size(), 2u) << "once by each discovery";
}

TEST (NetworkDiscovery, NoLocalAddressesEndsTheSweepWithAnEmptyList)
{
    NetworkDiscovery discovery (true, sweepFrom ({}, 51000));
    ASSERT_TRUE (waitUntil ([&] { return discovery.isIdle(); }));
    EXPECT_TRUE (discovery.copyDevices().empty());
}

TEST (NetworkDiscovery, IdentifyAndRenameRequests)
{
    FakeDeviceNetwork devices ({ { "127.0.0.11", rack ("Old Name", 11) } });
    auto& device = devices[0];
    NetworkDiscovery discovery (false, sweepFrom ({}, devices.port()));

    EXPECT_TRUE (discovery.sendIdentify ("127.0.0.11", 1));
    ASSERT_TRUE (waitUntil ([&] { return device.requests().size() == 1; }));
    EXPECT_EQ (device.requests()[0],
               (std::vector<std::uint8_t> { 0x00, 0x00, 0x00, 0x00, 0xED, 0xAC, 0xEF, 0x0D, 0x02, 0x00, 0x01, 0x00 }));
    EXPECT_TRUE (discovery.copyDevices().empty());

    // 35 name bytes: the first 30 travel, then a zero.
    const juce::String longName ("ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789");
    EXPECT_TRUE (discovery.sendRename ("127.0.0.11", longName, 1));

    const auto requests = device.requests();
    ASSERT_EQ (requests.size(), 2u);
    const auto& rename = requests[1];
    ASSERT_EQ (rename.size(), 43u);
    EXPECT_EQ (std::vector<std::uint8_t> (rename.begin(), rename.begin() + 12),
               (std::vector<std::uint8_t> { 31, 0, 0, 0, 0xED, 0xAC, 0xEF, 0x0D, 0x01, 0x00, 0x01, 0x00 }));
    EXPECT_EQ (std::string (rename.begin() + 12, rename.begin() + 42), "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    EXPECT_EQ (rename[42], 0);

    // The answer, with the new name, is merged into the list.
    const auto listed = discovery.copyDevices();
    ASSERT_EQ (listed.size(), 1u);
    EXPECT_EQ (listed[0].name(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
}

TEST (NetworkDiscovery, RequestsToADeviceThatFailsSayWhyAndChangeNothing)
{
    FakeDeviceNetwork devices ({ { "127.0.0.11", rack ("Mute", 11), Answer::silence } });
    NetworkDiscovery discovery (false, sweepFrom ({}, devices.port()));
    discovery.addOrUpdateDevice (recordOf (DeviceType::rack, 11, "Mute"));
    const auto before = discovery.copyDevices();

    const auto unanswered = discovery.sendRename ("127.0.0.11", "New", 1);
    EXPECT_TRUE (unanswered.reason().startsWith ("127.0.0.11 sent 0 of 123 bytes within ")) << unanswered.reason();

    const auto refused = discovery.sendIdentify ("127.0.0.12", 1);
    EXPECT_TRUE (refused.reason().startsWith ("127.0.0.12: ")) << refused.reason();

    EXPECT_EQ (discovery.copyDevices(), before);
}
