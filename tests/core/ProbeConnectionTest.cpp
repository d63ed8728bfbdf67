#include "support/FakeDiscoveryDevice.h"
#include "support/Waits.h"

#include "discovery/ProbeConnection.h"

#include <gtest/gtest.h>

#include <boost/asio/write.hpp>

#include <array>
#include <atomic>
#include <thread>

using Clock = std::chrono::steady_clock;

namespace
{
    using Record = std::array<std::uint8_t, DeviceRecord::size>;

    // An I/O context run on a thread of its own, as the discovery provides it, and a fake device on
    // loopback to talk to.
    struct ProbeConnectionTest : testing::Test
    {
        boost::asio::io_context context;
        boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work { context.get_executor() };
        std::thread ioThread { [this] { context.run(); } };

        ~ProbeConnectionTest() override
        {
            work.reset();
            context.stop();
            ioThread.join();
        }

        static std::unique_ptr<FakeDiscoveryDevice> peer (FakeDiscoveryDevice::Answer answer)
        {
            return std::make_unique<FakeDiscoveryDevice> ("127.0.0.21", 0, FakeDiscoveryDevice::Identity {}, answer);
        }

        static Outcome<> connect (ProbeConnection& link, const FakeDiscoveryDevice& device, int waitMs = 5000)
        {
            return link.connect (juce::String (device.address()), device.port(), waitMs);
        }

        // Connected to the peer with the device query already sent.
        static void connectAndQuery (ProbeConnection& link, const FakeDiscoveryDevice& device)
        {
            const auto connected = connect (link, device);
            ASSERT_TRUE (connected) << connected.reason();
            const auto query = DiscoveryProtocol::makeDeviceQuery();
            ASSERT_TRUE (link.send (query.data(), query.size()));
        }

        static Outcome<> receive (ProbeConnection& link, Record& record, int waitMs)
        {
            return link.receive (record.data(), record.size(), waitMs);
        }
    };
}

TEST_F (ProbeConnectionTest, AddressTextThatIsNoAddressFailsAndSendsNothing)
{
    for (const char* host : { "192.168.1.300", "localhost", "", "127.0.0.1 " })
    {
        ProbeConnection link (context, {});
        const auto connected = link.connect (host, 51000, 30);
        EXPECT_FALSE (connected) << host;
        EXPECT_TRUE (connected.reason().contains ("is not an IP address")) << connected.reason();

        std::uint8_t byte = 0;
        EXPECT_FALSE (link.send (&byte, 1)) << host;
        EXPECT_FALSE (link.isConnected());
    }
}

TEST_F (ProbeConnectionTest, SendAndReceiveBeforeConnectFail)
{
    ProbeConnection link (context, {});
    Record record {};

    EXPECT_EQ (link.send (record.data(), 12).reason(), "not connected");
    EXPECT_EQ (receive (link, record, 100).reason(), "not connected");
    EXPECT_FALSE (link.isConnected());
}

TEST_F (ProbeConnectionTest, ExchangesExactByteCountsTwiceOnOneConnection)
{
    const auto device = peer (FakeDiscoveryDevice::Answer::record);
    ProbeConnection link (context, {});
    ASSERT_NO_FATAL_FAILURE (connectAndQuery (link, *device));

    Record first {};
    EXPECT_TRUE (receive (link, first, 5000));
    EXPECT_EQ (first, device->record().bytes);

    const auto query = DiscoveryProtocol::makeDeviceQuery();
    ASSERT_TRUE (link.send (query.data(), query.size()));
    Record second {};
    EXPECT_TRUE (receive (link, second, 5000));
    EXPECT_EQ (second, device->record().bytes);
    EXPECT_TRUE (link.isConnected());
    EXPECT_EQ (device->requestCount (DiscoveryProtocol::deviceQuery), 2);
}

// A reply that does not arrive in full fails at the wait and closes the connection; one the peer cuts
// short by closing fails at once. The buffer stays untouched either way.
TEST_F (ProbeConnectionTest, IncompleteRepliesFailAndClose)
{
    struct Case
    {
        FakeDiscoveryDevice::Answer answer;
        int waitMs;
        const char* reasonPart;
        bool atTheWait;
    };

    const Case cases[] = {
        { FakeDiscoveryDevice::Answer::silence, 400, "sent 0 of 123 bytes within 400 ms", true },
        { FakeDiscoveryDevice::Answer::hundredBytes, 400, "sent 100 of 123 bytes within 400 ms", true },
        { FakeDiscoveryDevice::Answer::partialThenClose, 3600000, "ended the connection after 50 of 123 bytes", false },
    };

    for (const auto& c : cases)
    {
        const auto device = peer (c.answer);
        ProbeConnection link (context, {});
        ASSERT_NO_FATAL_FAILURE (connectAndQuery (link, *device));

        Record record {};
        const auto start = Clock::now();
        const auto received = receive (link, record, c.waitMs);

        EXPECT_FALSE (received) << c.reasonPart;
        EXPECT_TRUE (received.reason().contains (c.reasonPart)) << received.reason();

        if (c.atTheWait)
        {
            EXPECT_GE (Clock::now() - start, std::chrono::milliseconds (c.waitMs)) << c.reasonPart;
        }

        EXPECT_EQ (record, Record {}) << c.reasonPart;
        EXPECT_FALSE (link.isConnected()) << c.reasonPart;
        EXPECT_EQ (link.send (record.data(), 12).reason(), "not connected") << c.reasonPart;
    }
}

// A refused connect ends the wait at once, long before its hour.
TEST_F (ProbeConnectionTest, RefusedConnectFailsAtOnce)
{
    std::uint16_t unusedPort = 0;
    {
        const auto device = peer (FakeDiscoveryDevice::Answer::record);
        unusedPort = device->port();
    }

    ProbeConnection link (context, {});
    const auto start = Clock::now();
    const auto connected = link.connect ("127.0.0.21", unusedPort, 3600000);
    EXPECT_FALSE (connected);
    EXPECT_TRUE (connected.reason().startsWith ("127.0.0.21: ")) << connected.reason();
    EXPECT_LT (Clock::now() - start, generousDeadline);
}

// A peer that closes without a word ends the receive at once, not at its hour.
TEST_F (ProbeConnectionTest, PeerClosingAtOnceEndsTheReceive)
{
    const auto device = peer (FakeDiscoveryDevice::Answer::closeAtOnce);
    ProbeConnection link (context, {});
    ASSERT_TRUE (connect (link, *device));

    Record record {};
    const auto start = Clock::now();
    const auto received = receive (link, record, 3600000);
    EXPECT_TRUE (received.reason().contains ("ended the connection after 0 of 123 bytes")) << received.reason();
    EXPECT_LT (Clock::now() - start, generousDeadline);
    EXPECT_FALSE (link.isConnected());
}

// A stop requested on the owner's token ends a wait that has begun.
TEST_F (ProbeConnectionTest, AStopRequestEndsAWaitThatHasBegun)
{
    const auto device = peer (FakeDiscoveryDevice::Answer::silence);
    std::stop_source stopping;
    ProbeConnection link (context, stopping.get_token());
    ASSERT_NO_FATAL_FAILURE (connectAndQuery (link, *device));
    ASSERT_TRUE (waitUntil ([&] { return device->requests().size() == 1; }));

    std::thread stopper ([&] { std::this_thread::sleep_for (std::chrono::milliseconds (50)); stopping.request_stop(); });
    Record record {};
    EXPECT_FALSE (receive (link, record, 3600000));
    stopper.join();
}

// Connections dropped while their connect is still pending: the completions run on the I/O thread
// after (or while) the connections are destroyed and must touch nothing of theirs (the sanitizer
// builds see any such touch). The I/O thread serves on: a connection made afterwards works.
TEST_F (ProbeConnectionTest, DroppingAConnectionWhileItConnectsIsSafe)
{
    const auto device = peer (FakeDiscoveryDevice::Answer::record);

    for (int i = 0; i < 200; ++i)
    {
        ProbeConnection link (context, {});
        const auto connected = connect (link, *device, 0);
        EXPECT_TRUE (connected || connected.reason().contains ("did not answer within 0 ms")) << connected.reason();
    }

    ProbeConnection last (context, {});
    ASSERT_NO_FATAL_FAILURE (connectAndQuery (last, *device));
    Record record {};
    EXPECT_TRUE (receive (last, record, 5000));
    EXPECT_EQ (record, device->record().bytes);
}

namespace
{
    // A connection whose I/O context the test runs by hand, connected to a peer socket of the test's
    // own, so that the test decides when the peer's bytes arrive and when completions run.
    struct HandRunConnection
    {
        boost::asio::io_context context;
        boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work { context.get_executor() };
        boost::asio::io_context peerContext;
        boost::asio::ip::tcp::acceptor acceptor { peerContext, { boost::asio::ip::make_address ("127.0.0.22"), 0 } };
        boost::asio::ip::tcp::socket peer { peerContext };
        ProbeConnection link { context, {} };

        std::uint16_t port() const { return acceptor.local_endpoint().port(); }

        // Connects with the context running on a thread of its own; afterwards the context stands still
        // until the test runs it.
        bool connect()
        {
            std::thread running ([this] { context.run(); });
            std::thread accepting ([this] { acceptor.accept (peer); });
            const bool connected = link.connect ("127.0.0.22", port(), 5000).ok();
            accepting.join();
            context.stop();
            running.join();
            context.restart();
            return connected;
        }
    };
}

// A cancel stops only the piece of a read that waits at that instant. Here the first piece (100 of the
// 123 bytes) is taken at once but completes only after the time-out, when the context runs again, and
// starts the next piece; the peer then stays silent with the connection open. The read still ends
// while the context runs, and leaves the buffer untouched.
TEST (ProbeConnectionTimeOut, APieceCompletingAfterTheTimeOutCannotRestartTheRead)
{
    HandRunConnection t;
    ASSERT_TRUE (t.connect());
    boost::asio::write (t.peer, boost::asio::buffer (std::vector<std::uint8_t> (100, 0x5a)));

    std::atomic<bool> returned { false };
    bool endedWhileRunning = false;
    std::thread runner ([&]
    {
        // Gives the read time to reach its time-out and cancel before any completion runs; the outcome
        // must not depend on it.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        endedWhileRunning = waitUntil ([&] { t.context.poll(); return returned.load(); });
        t.context.stop();   // ends a read that still waits, so that the test ends either way
    });

    Record record {};
    const auto received = t.link.receive (record.data(), record.size(), 20);
    returned = true;
    runner.join();

    EXPECT_TRUE (received.reason().contains ("within 20 ms")) << received.reason();
    EXPECT_TRUE (endedWhileRunning) << "the read ended only when its context stopped";
    EXPECT_EQ (record, Record {});
    EXPECT_FALSE (t.link.isConnected());
}

// The owner stops the context to end every wait at once (the discovery does so when it is destroyed):
// waits of an hour end as time-outs.
TEST (ProbeConnectionTimeOut, AStoppedContextEndsEveryWait)
{
    HandRunConnection t;
    ASSERT_TRUE (t.connect());
    t.context.stop();

    Record record {};
    EXPECT_TRUE (t.link.receive (record.data(), record.size(), 3600000).reason().contains ("within 3600000 ms"));

    ProbeConnection other (t.context, {});
    EXPECT_TRUE (other.connect ("127.0.0.22", t.port(), 3600000).reason().contains ("did not answer"));
}
