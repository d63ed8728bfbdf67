#include "comms/RackFrameSocket.h"

#include "comms/FrameReader.h"

class RackFrameSocket::ReadingThread : public juce::Thread
{
public:
    ReadingThread (RackFrameSocket& ownerToUse, const juce::String& name)
        : juce::Thread (name), owner (ownerToUse)
    {
    }

    void run() override { owner.readUntilStopped(); }

private:
    RackFrameSocket& owner;
};

RackFrameSocket::RackFrameSocket (juce::uint32 magicMessageHeaderNumber, const juce::String& readingThreadName)
    : magicMessageHeader (magicMessageHeaderNumber),
      readingThread (std::make_unique<ReadingThread> (*this, readingThreadName))
{
    // A rack that goes away while a command is being written must cost a failed write, not the process.
    Platform::prepareSockets();
}

RackFrameSocket::~RackFrameSocket()
{
    // The derived class has disconnected already (its callbacks are gone by now).
    jassert (! readingThread->isThreadRunning());
    disconnect (4000, Notify::no);
}

Outcome<> RackFrameSocket::connectToSocket (const juce::String& hostName, int portNumber, int timeOutMillisecs)
{
    disconnect();

    auto newSocket = std::make_unique<juce::StreamingSocket>();

    if (! newSocket->connect (hostName, portNumber, timeOutMillisecs))
        return Failure { hostName + ":" + juce::String (portNumber) + " took no connection within "
                         + juce::String (timeOutMillisecs) + " ms" };

    // A read that must not wait makes the framework set the socket non-blocking: from here on neither
    // the reading thread nor a send ever waits for the peer.
    juce::uint8 nothing = 0;
    newSocket->read (&nothing, 0, false);

    {
        const juce::ScopedWriteLock lock (socketLock);
        socket = std::move (newSocket);
    }

    readingThreadRunning = true;
    connectionAnnounced = true;
    connectionMade();
    readingThread->startThread();
    return {};
}

void RackFrameSocket::disconnect (int timeoutMs, Notify notify)
{
    readingThread->signalThreadShouldExit();

    {
        // Closing wakes the reading thread if it waits for data.
        const juce::ScopedReadLock lock (socketLock);
        if (socket != nullptr)
            socket->close();
    }

    readingThread->stopThread (timeoutMs);

    {
        const juce::ScopedWriteLock lock (socketLock);
        socket.reset();
    }

    readingThreadRunning = false;

    if (notify == Notify::yes)
        reportLostOnce();
    else
        connectionAnnounced = false;
}

bool RackFrameSocket::isConnected() const
{
    const juce::ScopedReadLock lock (socketLock);
    return socket != nullptr && socket->isConnected() && readingThreadRunning;
}

Platform::PeerWatch RackFrameSocket::watchPeer (int seconds)
{
    const juce::ScopedReadLock lock (socketLock);

    if (socket == nullptr)
        return {};

    return Platform::watchPeerLiveness ((std::intptr_t) socket->getRawSocketHandle(), seconds);
}

Outcome<> RackFrameSocket::sendMessage (const juce::MemoryBlock& message)
{
    const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (magicMessageHeader),
                                     juce::ByteOrder::swapIfBigEndian ((juce::uint32) message.getSize()) };
    juce::MemoryBlock frame (sizeof (header) + message.getSize());
    frame.copyFrom (header, 0, sizeof (header));
    frame.copyFrom (message.getData(), sizeof (header), message.getSize());

    int written = -1;
    {
        const juce::ScopedReadLock lock (socketLock);

        if (socket == nullptr)
            return Failure { "not connected" };

        written = socket->write (frame.getData(), (int) frame.getSize());
    }

    if (written == (int) frame.getSize())
        return {};

    // The socket does not block: a peer whose buffers are full takes nothing (the frame is dropped) or
    // only part of the frame, after which the stream cannot go on.
    if (written > 0)
    {
        closeEndedLink (true);
        return Failure { "the peer took " + juce::String (written) + " of a frame's " + juce::String ((int) frame.getSize())
                         + " bytes: the link is ended" };
    }

    // Full buffers and a broken socket look alike here; a broken one also ends the reading thread.
    return Failure { "the socket took none of the frame: it is dropped" };
}

void RackFrameSocket::readUntilStopped()
{
    // Whatever the socket holds is read at once and every complete frame in it delivered.
    FrameReader frames (magicMessageHeader, (size_t) maxFrameLength);
    const auto deliver = [this] (const std::uint8_t* payload, size_t size) { messageReceived (juce::MemoryBlock (payload, size)); };

    while (! readingThread->threadShouldExit())
    {
        // Closing the socket ends the wait at once; the time-out only bounds a wait that began just as
        // the socket was being closed, so it can be long and a quiet link costs one wake-up a second.
        int ready = -1;
        {
            const juce::ScopedReadLock lock (socketLock);
            if (socket != nullptr)
                ready = socket->waitUntilReady (true, 1000);
        }

        if (readingThread->threadShouldExit())
            break;

        if (ready == 0)
            continue;

        // A wrong magic number ends the link quietly; anything else here breaks it.
        auto result = FrameReader::Result::tooLong;

        if (ready > 0)
        {
            // Nothing received although the socket was ready: the peer has hung up.
            const int received = readFromSocket (frames.space(), (int) frames.spaceLeft());

            if (received > 0)
                result = frames.take ((size_t) received, deliver);
        }

        if (result == FrameReader::Result::delivered)
            continue;

        if (readingThread->threadShouldExit())
            break;

        closeEndedLink (result != FrameReader::Result::wrongMagic);
        readingThreadRunning = false;
        readingStopped();
        return;
    }

    readingThreadRunning = false;
}

int RackFrameSocket::readFromSocket (void* destination, int size)
{
    const juce::ScopedReadLock lock (socketLock);
    return socket != nullptr ? socket->read (destination, size, false) : -1;
}

void RackFrameSocket::closeEndedLink (bool reportLost)
{
    {
        // Exclusive, so that the owner's close in disconnect cannot run at the same time.
        const juce::ScopedWriteLock lock (socketLock);
        if (socket != nullptr)
            socket->close();
    }

    if (reportLost)
        reportLostOnce();
}

void RackFrameSocket::reportLostOnce()
{
    if (connectionAnnounced.exchange (false))
        connectionLost();
}
