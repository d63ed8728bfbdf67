#include "comms/RackFrameSocket.h"
#include "support/RackEmulator.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    using Bytes = std::vector<juce::uint8>;
    constexpr juce::uint32 magic = 0x00000B38;

    Bytes header (juce::uint32 magicNumber, juce::uint32 length)
    {
        Bytes bytes (8);
        for (int i = 0; i < 4; ++i)
        {
            bytes[(size_t) i] = (juce::uint8) (magicNumber >> (8 * i));
            bytes[(size_t) i + 4] = (juce::uint8) (length >> (8 * i));
        }
        return bytes;
    }

    Bytes frame (size_t length, juce::uint8 fill = 0x5a)
    {
        auto bytes = header (magic, (juce::uint32) length);
        bytes.resize (8 + length, fill);
        return bytes;
    }

    Bytes firstBytes (Bytes bytes, size_t count)
    {
        bytes.resize (count);
        return bytes;
    }

    Bytes operator+ (Bytes a, const Bytes& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    struct RecordingConnection : RackFrameSocket
    {
        RecordingConnection() : RackFrameSocket (magic, "Test reader") {}
        ~RecordingConnection() override { disconnect (4000, Notify::no); }

        void connectionMade() override { ++made; }
        void connectionLost() override { ++lost; }

        void messageReceived (const juce::MemoryBlock& message) override
        {
            const auto* bytes = static_cast<const juce::uint8*> (message.getData());
            const std::lock_guard<std::mutex> lock (mutex);
            messages.emplace_back (bytes, bytes + message.getSize());
        }

        std::vector<Bytes> receivedMessages()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return messages;
        }

        std::vector<size_t> receivedSizes()
        {
            std::vector<size_t> sizes;
            for (const auto& message : receivedMessages())
                sizes.push_back (message.size());
            return sizes;
        }

        std::atomic<int> made { 0 }, lost { 0 };
        std::mutex mutex;
        std::vector<Bytes> messages;
    };

    // A peer on a loopback address of this test's own, connected to a fresh RecordingConnection.
    struct ConnectedPair
    {
        explicit ConnectedPair (int port)
        {
            EXPECT_TRUE (listener.createListener (port, "127.0.0.29"));
            EXPECT_TRUE (connection.connectToSocket ("127.0.0.29", port, 2000));
            peer.reset (listener.waitForNextConnection());
            EXPECT_NE (peer, nullptr);
        }

        void send (const Bytes& bytes) { ASSERT_EQ (peer->write (bytes.data(), (int) bytes.size()), (int) bytes.size()); }

        juce::StreamingSocket listener;
        RecordingConnection connection;
        std::unique_ptr<juce::StreamingSocket> peer;
    };
}

TEST (RackFrameSocket, SendsFramesAndDeliversFramesUpToTheBound)
{
    ConnectedPair pair (51101);
    EXPECT_EQ (pair.connection.made, 1);
    EXPECT_TRUE (pair.connection.isConnected());

    ASSERT_TRUE (pair.connection.sendMessage (juce::MemoryBlock ("\x01\x02\x03", 3)));
    juce::uint8 sent[11] = {};
    ASSERT_EQ (pair.peer->read (sent, 11, true), 11);
    EXPECT_EQ (Bytes (sent, sent + 11), (Bytes { 0x38, 0x0b, 0, 0, 3, 0, 0, 0, 1, 2, 3 }));

    pair.send (frame (1) + frame (0) + frame (14) + frame (RackFrameSocket::maxFrameLength));

    ASSERT_TRUE (waitUntil ([&] { return pair.connection.receivedSizes().size() == 3; }));
    EXPECT_EQ (pair.connection.receivedSizes(),
               (std::vector<size_t> { 1, 14, (size_t) RackFrameSocket::maxFrameLength }));
    EXPECT_TRUE (pair.connection.isConnected());
    EXPECT_EQ (pair.connection.lost, 0);

    pair.connection.disconnect();
    EXPECT_FALSE (pair.connection.isConnected());
    EXPECT_EQ (pair.connection.lost, 1);
}

// What an outside party may send that ends the link. Nothing of it is delivered, and a good frame that
// follows is not read any more.
TEST (RackFrameSocket, MisbehavingPeerEndsTheLink)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool hangUp;          // the peer closes after sending
        bool reportsLost;     // connectionLost is called (not for a wrong magic, as in the framework)
    };

    const Case cases[] = {
        { "header claiming one byte over the bound", header (magic, RackFrameSocket::maxFrameLength + 1) + frame (14), false, true },
        { "header claiming 1 GiB", header (magic, 0x40000000) + frame (14), false, true },
        { "header with the top bit set", header (magic, 0x80000010) + frame (14), false, true },
        { "frame cut short by a hang-up", firstBytes (frame (14), 15), true, true },
        { "header cut short by a hang-up", Bytes (5, 0x38), true, true },
        { "wrong magic number", header (magic + 1, 14) + Bytes (14, 0) + frame (14), false, false },
    };

    int port = 51110;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConnectedPair pair (port++);
        pair.send (c.bytes);

        if (c.hangUp)
            pair.peer->close();

        ASSERT_TRUE (waitUntil ([&] { return ! pair.connection.isConnected(); }));
        EXPECT_TRUE (pair.connection.receivedSizes().empty());
        EXPECT_EQ (pair.connection.lost, c.reportsLost ? 1 : 0);

        // The link is closed at once, so the peer sees the end too.
        if (! c.hangUp)
        {
            ASSERT_TRUE (waitUntil ([&] { return pair.peer->waitUntilReady (true, 10) != 0; }));
            char byte = 0;
            EXPECT_LE (pair.peer->read (&byte, 1, true), 0);
        }

        // The loss is reported once, whoever notices it first.
        pair.connection.disconnect();
        EXPECT_EQ (pair.connection.lost, 1);
    }
}

// Frames arrive in pieces as the network pleases: a frame is delivered once its last byte is there,
// and several frames that arrive together are delivered one by one, in order. The second piece ends
// with the second frame's header: had that frame gone out early (without its payload, or filled in
// with zeros as the framework does), its payload would be read as the next header and the link end.
TEST (RackFrameSocket, FramesSplitAcrossReadsAreDeliveredWhole)
{
    ConnectedPair pair (51120);
    const auto three = frame (14, 1) + frame (3, 2) + frame (20, 3);

    pair.send (firstBytes (three, 5));
    juce::Thread::sleep (50);   // lets the reader take the piece alone; the outcome must not depend on it
    pair.send (Bytes (three.begin() + 5, three.begin() + 30));
    ASSERT_TRUE (waitUntil ([&] { return pair.connection.receivedMessages().size() == 1; }));

    pair.send (Bytes (three.begin() + 30, three.end()));
    ASSERT_TRUE (waitUntil ([&] { return pair.connection.receivedMessages().size() == 3; }));
    EXPECT_EQ (pair.connection.receivedMessages(), (std::vector<Bytes> { Bytes (14, 1), Bytes (3, 2), Bytes (20, 3) }));
    EXPECT_TRUE (pair.connection.isConnected());
}

// A peer that stops reading never holds up the sender: once its buffers are full, sendMessage returns
// false at once. What the peer then finds is whole frames, unless a frame went out only in part: then
// the link has been ended, so no garbled stream can go on.
TEST (RackFrameSocket, PeerThatStopsReadingNeverBlocksTheSender)
{
    ConnectedPair pair (51121);
    const juce::MemoryBlock command (20, true);
    std::atomic<bool> refused { false };
    std::atomic<long> sent { 0 };

    std::thread sender ([&] {
        for (long i = 0; i < 2'000'000 && ! refused; ++i)
        {
            if (pair.connection.sendMessage (command))
                ++sent;
            else
                refused = true;
        }
    });

    const bool returned = waitUntil ([&] { return refused.load(); }, std::chrono::seconds (30));
    sender.join();
    ASSERT_TRUE (returned);

    // Drain what the peer was sent: at least every frame the sender took (Wine may pause for a while
    // on the way), then whatever follows until half a second passes without more. A socket reported
    // readable may give nothing on the first try (Wine), and one whose sender hung up stays readable.
    constexpr long frameSize = 28;
    long bytes = 0;
    juce::uint8 buffer[65536];
    auto lastArrival = std::chrono::steady_clock::now();

    waitUntil ([&] {
        const int n = pair.peer->waitUntilReady (true, 100) == 1 ? pair.peer->read (buffer, sizeof (buffer), false) : 0;
        if (n > 0)
        {
            bytes += n;
            lastArrival = std::chrono::steady_clock::now();
        }
        return bytes >= sent * frameSize && std::chrono::steady_clock::now() - lastArrival >= std::chrono::milliseconds (500);
    }, std::chrono::seconds (30));

    EXPECT_GE (bytes, sent * frameSize);

    if (bytes % frameSize != 0)
    {
        EXPECT_FALSE (pair.connection.isConnected());
        EXPECT_EQ (pair.connection.lost, 1);
    }
    else
    {
        EXPECT_EQ (bytes, sent * frameSize);
    }
}
