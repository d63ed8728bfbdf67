#include "support/FakeDiscoveryDevice.h"
#include "support/Waits.h"

#include "comms/BoostSocketTCP.h"
#include "comms/GenericCommsBaseError.h"

#include <gtest/gtest.h>

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>

#include <array>
#include <atomic>
#include <thread>

using oComms::BoostSocketTCP;
using oComms::GenericCommsBaseError;
using Clock = std::chrono::steady_clock;

TEST (GenericCommsBaseError, TextOfEveryCode)
{
    const char* const texts[] = {
        "Unknown Error", "No Error",
        "Read: Using Bufferred Fucntion when buffering off", "Read: Using None Bufferred Fucntion when buffering on",
        "Write: Using Bufferred Fucntion when buffering off", "Write: Using None Bufferred Fucntion when buffering on",
        "RegistryAccessError", "UnimplmentedCommand", "LinkAlreadyUsed", "LinkNotOpened", "UnknownFileSystemError",
        "ReadTimeout", "WriteTimeout", "SocketNotOpen", "SocketResetError", "SocketClosedError", "LinkReadAborted",
        "WrongTagIdent", "SerialPackingError", "SerialPackingCheckSumFailed", "DataTooLargeError", "WrongSizedData",
        "DataError", "DataClosingDown",
    };

    for (int code = 0; code < 24; ++code)
        EXPECT_STREQ (GenericCommsBaseError (code).what(), texts[code]) << code;

    for (int code : { 24, 99, -1 })
        EXPECT_STREQ (GenericCommsBaseError (code).what(), "Unknown Error") << code;

    const std::exception& copied = GenericCommsBaseError (GenericCommsBaseError (11));
    EXPECT_STREQ (copied.what(), "ReadTimeout");
}

namespace
{
    // An I/O context run on a thread of its own, as the transport's owner provides it, and a fake device
    // on loopback to talk to.
    struct TransportTest : testing::Test
    {
        boost::asio::io_context context;
        boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work { context.get_executor() };
        std::thread ioThread { [this] { context.run(); } };

        ~TransportTest() override
        {
            work.reset();
            context.stop();
            ioThread.join();
        }

        std::unique_ptr<FakeDiscoveryDevice> peer (FakeDiscoveryDevice::Answer answer)
        {
            return std::make_unique<FakeDiscoveryDevice> ("127.0.0.21", 0, FakeDiscoveryDevice::Identity {}, answer);
        }

        // Connected to the peer with the device query already sent.
        void connectAndQuery (BoostSocketTCP& link, const FakeDiscoveryDevice& device)
        {
            link.open (device.port(), device.address());
            ASSERT_TRUE (link.waitForConnection (5000));
            const auto query = DiscoveryProtocol::makeDeviceQuery();
            ASSERT_EQ (link.write (query.data(), (int) query.size()), 12);
        }

        static void expectCode (const std::function<void()>& operation, int code)
        {
            try
            {
                operation();
                ADD_FAILURE() << "no exception, expected code " << code;
            }
            catch (const GenericCommsBaseError& e)
            {
                EXPECT_EQ (e.getCode(), code);
            }
        }
    };
}

TEST_F (TransportTest, NameIsTheOneGiven)
{
    BoostSocketTCP link (context, "Tarn Discovery");
    EXPECT_EQ (link.getName(), "Tarn Discovery");
    EXPECT_FALSE (link.isConnected());
}

TEST_F (TransportTest, HostTextThatIsNoAddressStartsNothing)
{
    for (const char* host : { "192.168.1.300", "localhost", "", "127.0.0.1 " })
    {
        BoostSocketTCP link (context, "Tarn Discovery");
        EXPECT_FALSE (link.open (51000, host)) << host;
        EXPECT_FALSE (link.waitForConnection (30)) << host;

        // No socket was opened: the transport is still not open.
        std::uint8_t byte = 0;
        expectCode ([&] { link.write (&byte, 1); }, GenericCommsBaseError::socketNotOpen);
    }
}

TEST_F (TransportTest, EveryOperationBeforeOpenThrows13)
{
    BoostSocketTCP link (context, "Tarn Discovery");
    std::uint8_t buffer[123] = {};

    expectCode ([&] { link.write (buffer, 12); }, 13);
    expectCode ([&] { link.read (buffer, 123); }, 13);
    expectCode ([&] { link.readTimed (buffer, 123, 100); }, 13);
    EXPECT_FALSE (link.isConnected());
}

TEST_F (TransportTest, ExchangesExactByteCounts)
{
    const auto device = peer (FakeDiscoveryDevice::Answer::record);
    BoostSocketTCP link (context, "Tarn Discovery");
    ASSERT_NO_FATAL_FAILURE (connectAndQuery (link, *device));

    DeviceRecord timed;
    EXPECT_EQ (link.readTimed (timed.bytes.data(), DeviceRecord::size, 5000), DeviceRecord::size);
    EXPECT_EQ (timed, device->record());

    // The same connection again, with the blocking read.
    const auto query = DiscoveryProtocol::makeDeviceQuery();
    link.write (query.data(), (int) query.size());
    DeviceRecord blocking;
    EXPECT_EQ (link.read (blocking.bytes.data(), DeviceRecord::size), DeviceRecord::size);
    EXPECT_EQ (blocking, device->record());
    EXPECT_TRUE (link.isConnected());
    EXPECT_EQ (device->requestCount (DiscoveryProtocol::deviceQuery), 2);
}

TEST_F (TransportTest, SilentPeerTimesOutWith11AfterTheWaitAndCloses)
{
    const auto device = peer (FakeDiscoveryDevice::Answer::silence);
    BoostSocketTCP link (context, "Tarn Discovery");
    ASSERT_NO_FATAL_FAILURE (connectAndQuery (link, *device));

    DeviceRecord record;
    const auto start = Clock::now();
    expectCode ([&] { link.readTimed (record.bytes.data(), DeviceRecord::size, 400); }, GenericCommsBaseError::readTimeout);
    EXPECT_GE (Clock::now() - start, std::chrono::milliseconds (400));

    EXPECT_FALSE (link.isConnected());
    expectCode ([&] { link.write (record.bytes.data(), 12); }, GenericCommsBaseError::socketNotOpen);
}

TEST_F (TransportTest, ShortReplyTimesOutWith11)
{
    const auto device = peer (FakeDiscoveryDevice::Answer::hundredBytes);
    BoostSocketTCP link (context, "Tarn Discovery");
    ASSERT_NO_FATAL_FAILURE (connectAndQuery (link, *device));

    // 100 of 123 bytes arrive and the peer stays: the read is still incomplete at the time-out.
    DeviceRecord record;
    expectCode ([&] { link.readTimed (record.bytes.data(), DeviceRecord::size, 400); }, GenericCommsBaseError::readTimeout);
    EXPECT_FALSE (link.isConnected());
}

TEST_F (TransportTest, PartialReplyThenCloseIsASystemError)
{
    const auto device = peer (FakeDiscoveryDevice::Answer::partialThenClose);
    BoostSocketTCP link (context, "Tarn Discovery");
    ASSERT_NO_FATAL_FAILURE (connectAndQuery (link, *device));

    DeviceRecord record;
    const auto start = Clock::now();
    EXPECT_THROW (link.readTimed (record.bytes.data(), DeviceRecord::size, 10000), boost::system::system_error);
    EXPECT_LT (Clock::now() - start, std::chrono::milliseconds (9000)) << "the close ended the read, not the time-out";
    EXPECT_FALSE (link.isConnected());
}

// A refused connect ends the wait at once, long before its hour.
TEST_F (TransportTest, RefusedConnectionEndsTheWaitUnconnected)
{
    std::uint16_t unusedPort = 0;
    {
        const auto device = peer (FakeDiscoveryDevice::Answer::record);
        unusedPort = device->port();
    }

    BoostSocketTCP link (context, "Tarn Discovery");
    link.open (unusedPort, "127.0.0.21");
    const auto start = Clock::now();
    EXPECT_FALSE (link.waitForConnection (3600000));
    EXPECT_LT (Clock::now() - start, generousDeadline);
}

// A peer that closes without a word ends the read at once with a system error, not at the time-out.
TEST_F (TransportTest, PeerClosingAtOnceEndsTheReadWithASystemError)
{
    const auto device = peer (FakeDiscoveryDevice::Answer::closeAtOnce);
    BoostSocketTCP link (context, "Tarn Discovery");
    link.open (device->port(), device->address());
    ASSERT_TRUE (link.waitForConnection (5000));

    DeviceRecord record;
    const auto start = Clock::now();
    EXPECT_THROW (link.readTimed (record.bytes.data(), DeviceRecord::size, 3600000), boost::system::system_error);
    EXPECT_LT (Clock::now() - start, generousDeadline);
    EXPECT_FALSE (link.isConnected());
}

// A stop requested on the owner's token ends a wait that has begun.
TEST_F (TransportTest, AStopRequestEndsAWaitThatHasBegun)
{
    const auto device = peer (FakeDiscoveryDevice::Answer::silence);
    std::stop_source stopping;
    BoostSocketTCP link (context, "Tarn Discovery", stopping.get_token());
    ASSERT_NO_FATAL_FAILURE (connectAndQuery (link, *device));
    ASSERT_TRUE (waitUntil ([&] { return device->requests().size() == 1; }));

    std::thread stopper ([&] { std::this_thread::sleep_for (std::chrono::milliseconds (50)); stopping.request_stop(); });
    DeviceRecord record;
    expectCode ([&] { link.readTimed (record.bytes.data(), DeviceRecord::size, 3600000); }, GenericCommsBaseError::readTimeout);
    stopper.join();
}

TEST_F (TransportTest, DroppingATransportWhileItConnectsIsSafe)
{
    const auto device = peer (FakeDiscoveryDevice::Answer::record);

    // The connect completions run on the I/O thread after (or while) the transports are destroyed.
    for (int i = 0; i < 200; ++i)
    {
        BoostSocketTCP link (context, "Tarn Discovery");
        link.open (device->port(), device->address());

        if (i % 2 == 0)
            std::this_thread::yield();
    }

    // Their completions were queued as they closed; a handler posted now runs after every one of them,
    // so they have all run (on a transport already gone) by the time it has.
    std::atomic<bool> afterThem { false };
    boost::asio::post (context, [&] { afterThem = true; });
    ASSERT_TRUE (waitUntil ([&] { return afterThem.load(); }));

    BoostSocketTCP last (context, "Tarn Discovery");
    last.open (device->port(), device->address());
    EXPECT_TRUE (last.waitForConnection (5000));
}

namespace
{
    // A transport whose I/O context the test runs by hand, connected to a peer socket of the test's own,
    // so that the test decides when the peer's bytes arrive and when completions run.
    struct HandRunTransport
    {
        boost::asio::io_context context;
        boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work { context.get_executor() };
        boost::asio::io_context peerContext;
        boost::asio::ip::tcp::acceptor acceptor { peerContext, { boost::asio::ip::make_address ("127.0.0.22"), 0 } };
        boost::asio::ip::tcp::socket peer { peerContext };
        BoostSocketTCP link { context, "Tarn Discovery" };

        std::uint16_t port() const { return acceptor.local_endpoint().port(); }

        // Connects with the context running on a thread of its own; afterwards the context stands still
        // until the test runs it.
        bool connect()
        {
            std::thread running ([this] { context.run(); });
            link.open (port(), "127.0.0.22");
            acceptor.accept (peer);
            const bool connected = link.waitForConnection (5000);
            context.stop();
            running.join();
            context.restart();
            return connected;
        }

        // The error code readTimed throws, 0 when it returns.
        int readTimedCode (std::array<std::uint8_t, DeviceRecord::size>& record, int timeoutMs)
        {
            try
            {
                link.readTimed (record.data(), (std::int32_t) record.size(), timeoutMs);
                return 0;
            }
            catch (const GenericCommsBaseError& e)
            {
                return e.getCode();
            }
        }
    };
}

// A cancel stops only the piece of a read that waits at that instant. Here the first piece (100 of the
// 123 bytes) is taken at once but completes only after the time-out, when the context runs again, and
// starts the next piece; the peer then stays silent with the connection open. The read still ends
// while the context runs, and leaves the buffer untouched.
TEST (TransportTimeOut, APieceCompletingAfterTheTimeOutCannotRestartTheRead)
{
    HandRunTransport t;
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

    std::array<std::uint8_t, DeviceRecord::size> record {};
    const int code = t.readTimedCode (record, 20);
    returned = true;
    runner.join();

    EXPECT_EQ (code, GenericCommsBaseError::readTimeout);
    EXPECT_TRUE (endedWhileRunning) << "the read ended only when its context stopped";
    EXPECT_EQ (record, (std::array<std::uint8_t, DeviceRecord::size> {}));
    EXPECT_FALSE (t.link.isConnected());
}

// The owner stops the context to end every wait at once (the discovery does so when it is destroyed):
// waits of an hour end as time-outs.
TEST (TransportTimeOut, AStoppedContextEndsEveryWait)
{
    HandRunTransport t;
    ASSERT_TRUE (t.connect());
    t.context.stop();

    std::array<std::uint8_t, DeviceRecord::size> record {};
    EXPECT_EQ (t.readTimedCode (record, 3600000), GenericCommsBaseError::readTimeout);

    BoostSocketTCP other (t.context, "Tarn Discovery");
    other.open (t.port(), "127.0.0.22");
    EXPECT_FALSE (other.waitForConnection (3600000));
}
