#pragma once

#include "platform/Outcome.h"
#include "platform/Platform.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

// The rack link's TCP socket, which carries messages in frames: a 4-byte magic number, a 4-byte payload
// length, both little-endian, then the payload (the framing of the framework's InterprocessConnection,
// which racks speak). connectToSocket calls connectionMade on the calling thread before the reading
// thread (named by the owner) starts, and messageReceived and connectionLost run on that reading thread.
//
// The peer is an outside party that may misbehave, so frames are bounded. The framework's class allocates
// whatever length a header claims and delivers a zero-filled block when the peer hangs up inside a
// frame; here a header claiming more than maxFrameLength bytes, or a frame cut short, is a broken
// link: the socket is closed, connectionLost is called and isConnected turns false. A wrong magic
// number ends the link quietly, as in the framework (no connectionLost, isConnected false), and the
// socket is closed at once rather than left open until the owner disconnects. The reading thread takes
// whatever has arrived in one read and delivers every complete frame in it, so a peer that sends many
// small frames costs a few system calls per batch rather than several per frame.
//
// connectToSocket, disconnect and sendMessage are called by one owning thread; isConnected from any.
// A derived class must call disconnect in its destructor, before its callbacks are gone.
class RackFrameSocket
{
public:
    enum class Notify
    {
        no,
        yes
    };

    static constexpr int maxFrameLength = 64 * 1024;

    RackFrameSocket (juce::uint32 magicMessageHeaderNumber, const juce::String& readingThreadName);
    virtual ~RackFrameSocket();

    // Disconnects, connects (blocking name lookup, then a connect bounded by the time-out), calls
    // connectionMade and starts the reading thread. Fails when no connection was made.
    Outcome<> connectToSocket (const juce::String& hostName, int portNumber, int timeOutMillisecs);

    // Closes the socket and waits for the reading thread (-1: as long as it takes). With Notify::yes,
    // connectionLost is called if the connection had been announced and not yet reported lost.
    void disconnect (int timeoutMs = -1, Notify notify = Notify::yes);

    // True while the socket is open and the reading thread runs.
    bool isConnected() const;

    // Sends one frame; ok when every byte was written. It never waits for a peer that has stopped
    // reading: a frame the peer's full buffers do not take is dropped, and one they take only in part
    // ends the link (connectionLost is called).
    Outcome<> sendMessage (const juce::MemoryBlock& message);

    // Makes the system end the connection when the peer stops acknowledging for about the given time
    // (see Platform::watchPeerLiveness); the reading thread then sees the link break. Owning thread,
    // while connected (connectionMade is the place).
    Platform::PeerWatch watchPeer (int seconds);

    virtual void connectionMade() = 0;
    virtual void connectionLost() = 0;
    virtual void messageReceived (const juce::MemoryBlock& message) = 0;

    // Called on the reading thread when it stops by itself: the peer hung up or broke the framing
    // (after connectionLost), or sent a wrong magic number. Not called after disconnect.
    virtual void readingStopped() {}

private:
    class ReadingThread;

    void readUntilStopped();
    int readFromSocket (void* destination, int size);
    void closeEndedLink (bool reportLost);
    void reportLostOnce();

    const juce::uint32 magicMessageHeader;

    // The socket is installed and deleted under the write lock by the owning thread; it is used under
    // the read lock by the owning thread (send, close), the reading thread (reads) and isConnected.
    mutable juce::ReadWriteLock socketLock;
    std::unique_ptr<juce::StreamingSocket> socket;

    std::unique_ptr<ReadingThread> readingThread;
    std::atomic<bool> readingThreadRunning { false };

    // Set when connectionMade has been called, cleared by whichever thread first reports the loss.
    std::atomic<bool> connectionAnnounced { false };

    JUCE_DECLARE_NON_COPYABLE (RackFrameSocket)
};
