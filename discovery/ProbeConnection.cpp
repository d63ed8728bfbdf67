#include "discovery/ProbeConnection.h"

#include <boost/asio/write.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;
    using tcp = boost::asio::ip::tcp;

    juce::String withinText (int waitMs)
    {
        return "within " + juce::String (waitMs) + " ms";
    }

    // One asynchronous receive, read piece by piece: the bytes land in its own buffer, which the pending
    // piece and its completion share, so that a read still running on the I/O thread after the caller
    // has given up never writes into the caller's memory. Everything here is guarded by mutex: the
    // completion (I/O thread) records each piece and starts the next one unless the caller has given
    // up; the caller waits on changed until done.
    struct Receive
    {
        explicit Receive (std::size_t length) : data (length) {}

        std::mutex mutex;
        std::condition_variable_any changed;
        std::vector<std::uint8_t> data;
        boost::system::error_code error;
        std::size_t bytes = 0;
        bool done = false;        // every byte arrived, the read failed, or it ended after a give-up
        bool givenUp = false;     // the caller's time ran out: no further piece starts
    };

    // Starts the next piece of the receive; under its mutex. A piece that completes after the caller
    // has given up ends the read instead of starting another, so a cancel cannot miss one.
    void readNextPiece (const std::shared_ptr<tcp::socket>& socket, const std::shared_ptr<Receive>& receive)
    {
        socket->async_read_some (boost::asio::buffer (receive->data.data() + receive->bytes, receive->data.size() - receive->bytes),
                                 [socket, receive] (const boost::system::error_code& error, std::size_t piece)
                                 {
                                     const std::lock_guard<std::mutex> lock (receive->mutex);
                                     receive->bytes += piece;

                                     if (! error && receive->bytes < receive->data.size() && ! receive->givenUp)
                                         return readNextPiece (socket, receive);

                                     receive->error = error;
                                     receive->done = true;
                                     receive->changed.notify_all();
                                 });
    }
}

// Shared with the pending connect's completion (I/O thread), which records its outcome under mutex
// and wakes the caller; it touches nothing else, so it may run after the connection is gone.
struct ProbeConnection::ConnectWait
{
    std::mutex mutex;
    std::condition_variable_any changed;
    boost::system::error_code error;
    bool ended = false;
};

ProbeConnection::ProbeConnection (boost::asio::io_context& ioContext, std::stop_token stopToken)
    : context (ioContext),
      stop (std::move (stopToken)),
      socket (std::make_shared<tcp::socket> (ioContext))
{
}

ProbeConnection::~ProbeConnection()
{
    fail ({});
}

Failure ProbeConnection::fail (const juce::String& reason)
{
    boost::system::error_code ignored;
    socket->cancel (ignored);
    socket->close (ignored);
    connected = false;
    return { reason };
}

Outcome<> ProbeConnection::connect (const juce::String& address, std::uint16_t port, int waitMs)
{
    fail ({});
    peer = address;

    boost::system::error_code error;
    const auto ip = boost::asio::ip::make_address (address.toStdString(), error);

    if (error)
        return Failure { "\"" + address + "\" is not an IP address" };

    const tcp::endpoint endpoint (ip, port);
    socket->open (endpoint.protocol(), error);

    if (error)
        return fail (address + ": " + error.message());

    auto wait = std::make_shared<ConnectWait>();
    std::unique_lock<std::mutex> lock (wait->mutex);

    socket->async_connect (endpoint, [wait] (const boost::system::error_code& result)
    {
        const std::lock_guard<std::mutex> guard (wait->mutex);
        wait->error = result;
        wait->ended = true;
        wait->changed.notify_all();
    });

    // A stopped context completes no connect: its owner has stopped it to end every wait.
    if (! context.stopped())
        wait->changed.wait_until (lock, stop, Clock::now() + std::chrono::milliseconds (waitMs), [&] { return wait->ended; });

    if (! wait->ended)
        return fail (address + " did not answer " + withinText (waitMs));

    if (wait->error)
        return fail (address + ": " + wait->error.message());

    // Sends and the wait for a reply run on this thread; the socket is configured before it is used.
    // A failure to configure it costs nothing that matters.
    socket->non_blocking (false, error);
    socket->set_option (tcp::no_delay (true), error);
    connected = true;
    return {};
}

Outcome<> ProbeConnection::send (const std::uint8_t* bytes, std::size_t size)
{
    if (! connected)
        return Failure { "not connected" };

    boost::system::error_code error;
    boost::asio::write (*socket, boost::asio::buffer (bytes, size), error);

    if (error)
        return fail (peer + ": " + error.message());

    return {};
}

Outcome<> ProbeConnection::receive (std::uint8_t* buffer, std::size_t size, int waitMs)
{
    if (! connected)
        return Failure { "not connected" };

    auto receive = std::make_shared<Receive> (size);
    std::unique_lock<std::mutex> waiting (receive->mutex);
    readNextPiece (socket, receive);

    // A stopped context completes nothing more: its owner has stopped it to end every wait.
    if (! context.stopped())
        receive->changed.wait_until (waiting, stop, Clock::now() + std::chrono::milliseconds (waitMs), [&] { return receive->done; });

    if (! receive->done)
    {
        // The piece that waits now ends cancelled, and one that completes just now starts no other
        // (see readNextPiece): the read ends at its next completion.
        receive->givenUp = true;
        boost::system::error_code ignored;
        socket->cancel (ignored);

        if (! context.stopped())
            receive->changed.wait (waiting, stop, [&] { return receive->done; });

        // Only a read that completed in full in the meantime counts; a cancelled one timed out.
        if (! receive->done || receive->error || receive->bytes != size)
            return fail (peer + " sent " + juce::String (receive->bytes) + " of " + juce::String (size) + " bytes " + withinText (waitMs));
    }

    if (receive->error || receive->bytes != size)
        return fail (peer + " ended the connection after " + juce::String (receive->bytes) + " of " + juce::String (size)
                     + " bytes: " + receive->error.message());

    std::copy (receive->data.begin(), receive->data.end(), buffer);
    return {};
}
