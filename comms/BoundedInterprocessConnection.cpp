/*
 * Carries length-framed messages over a juce::StreamingSocket: each frame is an 8-byte header (the
 * magic number, then the payload length, both little-endian) and the payload. connectToSocket
 * installs a new socket, announces the connection and starts the reading thread, which loops in
 * readUntilStopped and passes each payload to messageReceived. socketLock is a read-write lock:
 * reads, sends and readiness checks share it, while installing and resetting the socket take it
 * exclusively. connectionAnnounced lets connectionLost run at most once per announced connection,
 * whether the reading thread or disconnect reports the loss.
 */
#include "comms/BoundedInterprocessConnection.h"

#include "platform/Platform.h"

class BoundedInterprocessConnection::ReadingThread : public juce::Thread
{
public:
    explicit ReadingThread (BoundedInterprocessConnection& ownerToUse)
        : juce::Thread ("JUCE IPC"), owner (ownerToUse)
    {
    }

    void run() override { owner.readUntilStopped(); }

private:
    BoundedInterprocessConnection& owner;
};

BoundedInterprocessConnection::BoundedInterprocessConnection (juce::uint32 magicMessageHeaderNumber)
    : magicMessageHeader (magicMessageHeaderNumber),
      readingThread (std::make_unique<ReadingThread> (*this))
{
    // A rack that goes away while a command is being written must cost a failed write, not the process.
    Platform::ignoreBrokenPipeSignal();
}

BoundedInterprocessConnection::~BoundedInterprocessConnection()
{
    // The derived class has disconnected already (its callbacks are gone by now).
    jassert (! readingThread->isThreadRunning());
    // Notify::no clears the announcement without calling connectionLost.
    disconnect (4000, Notify::no);
}

bool BoundedInterprocessConnection::connectToSocket (const juce::String& hostName, int portNumber,
                                                     int timeOutMillisecs)
{
    disconnect();

    auto newSocket = std::make_unique<juce::StreamingSocket>();

    if (! newSocket->connect (hostName, portNumber, timeOutMillisecs))
        return false;

    {
        const juce::ScopedWriteLock lock (socketLock);
        socket = std::move (newSocket);
    }

    // Set before the thread starts, so isConnected is true as soon as this returns, and
    // connectionMade runs before any message can arrive.
    readingThreadRunning = true;
    connectionAnnounced = true;
    connectionMade();
    readingThread->startThread();
    return true;
}

void BoundedInterprocessConnection::disconnect (int timeoutMs, Notify notify)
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
        // Exclusive, so no reader or sender still holds the socket when it is destroyed.
        socket.reset();
    }

    readingThreadRunning = false;

    if (notify == Notify::yes)
        reportLostOnce();
    else
        connectionAnnounced = false;
}

bool BoundedInterprocessConnection::isConnected() const
{
    const juce::ScopedReadLock lock (socketLock);
    // The reading thread clears readingThreadRunning when it ends, so a link whose reader has
    // stopped counts as disconnected while the socket object remains.
    return socket != nullptr && socket->isConnected() && readingThreadRunning;
}

bool BoundedInterprocessConnection::sendMessage (const juce::MemoryBlock& message)
{
    // Swapped to little-endian on big-endian hosts, matching littleEndianInt in readNextFrame; a
    // 5-byte message makes a 13-byte frame.
    const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (magicMessageHeader),
                                     juce::ByteOrder::swapIfBigEndian ((juce::uint32) message.getSize()) };
    juce::MemoryBlock frame (sizeof (header) + message.getSize());
    frame.copyFrom (header, 0, sizeof (header));
    frame.copyFrom (message.getData(), sizeof (header), message.getSize());

    const juce::ScopedReadLock lock (socketLock);

    if (socket == nullptr)
        return false;

    // A short or failed write returns false.
    return socket->write (frame.getData(), (int) frame.getSize()) == (int) frame.getSize();
}

void BoundedInterprocessConnection::readUntilStopped()
{
    while (! readingThread->threadShouldExit())
    {
        // Stays -1 when there is no socket, which ends the loop as a broken link; 0 means the 100
        // ms wait passed without data.
        int ready = -1;
        {
            const juce::ScopedReadLock lock (socketLock);
            if (socket != nullptr)
                ready = socket->waitUntilReady (true, 100);
        }

        // Checked again so that a disconnect during the wait is not taken for a broken link.
        if (readingThread->threadShouldExit())
            break;

        if (ready == 0)
            continue;

        const auto result = ready < 0 ? FrameResult::brokenLink : readNextFrame();

        if (result == FrameResult::delivered)
            continue;

        // A wrong magic number closes the socket without reporting the loss; only a broken link
        // reports it.
        if (! readingThread->threadShouldExit())
            closeEndedLink (result == FrameResult::brokenLink);

        break;
    }

    readingThreadRunning = false;
}

BoundedInterprocessConnection::FrameResult BoundedInterprocessConnection::readNextFrame()
{
    juce::uint8 header[8];

    if (readFromSocket (header, sizeof (header)) != (int) sizeof (header))
        return FrameResult::brokenLink;

    if (juce::ByteOrder::littleEndianInt (header) != magicMessageHeader)
        return FrameResult::wrongMagic;

    const auto length = juce::ByteOrder::littleEndianInt (header + 4);

    // Too long a frame is refused before its payload is allocated.
    if (length > (juce::uint32) maxFrameLength)
        return FrameResult::brokenLink;

    // An empty frame is accepted without calling messageReceived.
    if (length == 0)
        return FrameResult::delivered;

    juce::MemoryBlock payload (length);

    if (readFromSocket (payload.getData(), (int) length) != (int) length)
        return FrameResult::brokenLink;

    messageReceived (payload);
    return FrameResult::delivered;
}

int BoundedInterprocessConnection::readFromSocket (void* destination, int size)
{
    const juce::ScopedReadLock lock (socketLock);
    return socket != nullptr ? socket->read (destination, size, true) : -1;
}

void BoundedInterprocessConnection::closeEndedLink (bool reportLost)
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

void BoundedInterprocessConnection::reportLostOnce()
{
    // exchange tests and clears in one step, so the reading thread and disconnect cannot both call
    // connectionLost.
    if (connectionAnnounced.exchange (false))
        connectionLost();
}
