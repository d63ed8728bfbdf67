#include "comms/BoostSocketTCP.h"

#include "comms/GenericCommsBaseError.h"


#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <vector>

namespace oComms
{
    namespace
    {
        using Clock = std::chrono::steady_clock;
        using tcp = boost::asio::ip::tcp;

        // Blocking sends and receives move at most this many bytes per system call.
        constexpr std::size_t largestPiece = 65536;

        std::size_t checkedLength (std::int32_t length)
        {
            if (length < 0)
                throw GenericCommsBaseError (GenericCommsBaseError::wrongSizedData);

            return static_cast<std::size_t> (length);
        }

        // One asynchronous receive, read piece by piece: the bytes land in its own buffer, which the
        // pending piece and its completion share, so that a read still running on the I/O thread after
        // the caller has given up never writes into the caller's memory. Everything here is guarded by
        // mutex: the completion (I/O thread) records each piece and starts the next one unless the
        // caller has given up; the caller waits on changed until done.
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

        // Starts the next piece of the receive; under its mutex. A piece that completes after the
        // caller has given up ends the read instead of starting another, so a cancel cannot miss one.
        void readNextPiece (const std::shared_ptr<tcp::socket>& socket, const std::shared_ptr<Receive>& receive)
        {
            const auto wanted = std::min (largestPiece, receive->data.size() - receive->bytes);

            socket->async_read_some (boost::asio::buffer (receive->data.data() + receive->bytes, wanted),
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

    // Shared with the pending connect completion, which runs under mutex: alive is cleared by the
    // destructor; connectEnded is set by the completion (whatever its outcome) and wakes the waiter.
    struct BoostSocketTCP::Lifetime
    {
        std::mutex mutex;
        std::condition_variable_any changed;
        bool alive = true;
        bool connectEnded = false;
    };

    BoostSocketTCP::BoostSocketTCP (boost::asio::io_context& ioContext, std::string transportName, std::stop_token stopToken)
        : context (ioContext),
          stop (std::move (stopToken)),
          socket (std::make_shared<tcp::socket> (ioContext)),
          lifetime (std::make_shared<Lifetime>())
    {
        name = std::move (transportName);
    }

    BoostSocketTCP::~BoostSocketTCP()
    {
        {
            const std::lock_guard<std::mutex> lock (lifetime->mutex);
            lifetime->alive = false;
        }

        close();
    }

    bool BoostSocketTCP::open (std::uint16_t newPort, std::string newHost)
    {
        {
            // Taken before connectLock: the completion holds this one while it takes connectLock.
            const std::lock_guard<std::mutex> guard (lifetime->mutex);
            lifetime->connectEnded = false;
        }

        const std::lock_guard<std::recursive_mutex> lock (connectLock);

        try
        {
            host = std::move (newHost);
            port = newPort;
            endpoint.reset();

            boost::system::error_code parseError;
            const auto address = boost::asio::ip::make_address (host, parseError);

            if (parseError)
                return false;

            endpoint = std::make_shared<tcp::endpoint> (address, port);

            if (! socket->is_open())
                socket->open (endpoint->protocol());

            socket->async_connect (*endpoint, [this, guard = lifetime] (const boost::system::error_code& error)
            {
                const std::lock_guard<std::mutex> alive (guard->mutex);

                if (guard->alive)
                    onConnect (error);

                guard->connectEnded = true;
                guard->changed.notify_all();
            });
        }
        catch (const std::exception&)
        {
        }

        return false;
    }

    void BoostSocketTCP::onConnect (const boost::system::error_code& error)
    {
        if (error)
            return;

        const std::lock_guard<std::recursive_mutex> lock (connectLock);
        const bool isOpen = socket->is_open();

        // The socket is configured before the connection is announced, so the caller never uses a socket
        // that this thread is still changing. A failure to configure it is ignored.
        if (isOpen)
        {
            boost::system::error_code ignored;
            socket->non_blocking (false, ignored);
            socket->set_option (tcp::no_delay (true), ignored);
        }

        socketConnected = isOpen;
    }

    bool BoostSocketTCP::waitForConnection (int timeoutMs)
    {
        std::unique_lock<std::mutex> lock (lifetime->mutex);

        // A stopped context completes no connect: its owner has stopped it to end every wait.
        if (! context.stopped())
            lifetime->changed.wait_until (lock, stop, Clock::now() + std::chrono::milliseconds (timeoutMs),
                                          [this] { return lifetime->connectEnded; });

        return socketConnected;
    }

    void BoostSocketTCP::throwUnlessOpen() const
    {
        if (! socket->is_open())
            throw GenericCommsBaseError (GenericCommsBaseError::socketNotOpen);
    }

    std::int32_t BoostSocketTCP::write (const void* data, std::int32_t length)
    {
        try
        {
            throwUnlessOpen();
            const std::lock_guard<std::recursive_mutex> lock (writeLock);

            const auto total = checkedLength (length);
            const auto* bytes = static_cast<const std::uint8_t*> (data);
            std::size_t sent = 0;

            while (sent < total)
            {
                boost::system::error_code error;
                const auto piece = socket->write_some (boost::asio::buffer (bytes + sent, std::min (largestPiece, total - sent)), error);

                if (error)
                    throw boost::system::system_error (error, "write");

                if (piece == 0)
                    break;

                sent += piece;
            }

            if (sent != total)
                throw GenericCommsBaseError (GenericCommsBaseError::wrongSizedData);

            return length;
        }
        catch (...)
        {
            close();
            throw;
        }
    }

    std::int32_t BoostSocketTCP::read (void* buffer, std::int32_t length)
    {
        try
        {
            throwUnlessOpen();
            const std::lock_guard<std::recursive_mutex> lock (readLock);

            const auto total = checkedLength (length);
            auto* bytes = static_cast<std::uint8_t*> (buffer);
            std::size_t received = 0;

            while (received < total)
            {
                boost::system::error_code error;
                const auto piece = socket->read_some (boost::asio::buffer (bytes + received, std::min (largestPiece, total - received)), error);

                if (error)
                    throw boost::system::system_error (error, "read");

                if (piece == 0)
                    break;

                received += piece;
            }

            if (received != total)
                throw GenericCommsBaseError (GenericCommsBaseError::wrongSizedData);

            return length;
        }
        catch (...)
        {
            close();
            throw;
        }
    }

    std::int32_t BoostSocketTCP::readTimed (void* buffer, std::int32_t length, int timeoutMs)
    {
        try
        {
            throwUnlessOpen();
            const std::lock_guard<std::recursive_mutex> lock (readLock);

            const auto total = checkedLength (length);
            auto receive = std::make_shared<Receive> (total);
            std::unique_lock<std::mutex> waiting (receive->mutex);
            readNextPiece (socket, receive);

            // A stopped context completes nothing more: its owner has stopped it to end every wait.
            if (! context.stopped())
                receive->changed.wait_until (waiting, stop, Clock::now() + std::chrono::milliseconds (timeoutMs),
                                             [&] { return receive->done; });

            if (! receive->done)
            {
                // The piece that waits now ends cancelled, and one that completes just now starts no
                // other (see readNextPiece): the read ends at its next completion.
                receive->givenUp = true;
                boost::system::error_code ignored;
                socket->cancel (ignored);

                if (! context.stopped())
                    receive->changed.wait (waiting, stop, [&] { return receive->done; });

                // Only a read that completed in full in the meantime counts; a cancelled one timed out.
                if (! receive->done || receive->error || receive->bytes != total)
                    throw GenericCommsBaseError (GenericCommsBaseError::readTimeout);
            }

            if (receive->error)
                throw boost::system::system_error (receive->error, "read");

            if (receive->bytes != total)
                throw GenericCommsBaseError (GenericCommsBaseError::wrongSizedData);

            std::copy (receive->data.begin(), receive->data.end(), static_cast<std::uint8_t*> (buffer));
            return length;
        }
        catch (...)
        {
            close();
            throw;
        }
    }

    void BoostSocketTCP::close()
    {
        const std::lock_guard<std::recursive_mutex> lock (connectLock);

        boost::system::error_code ignored;
        socket->cancel (ignored);
        socket->close (ignored);
        socketConnected = false;
    }
}
