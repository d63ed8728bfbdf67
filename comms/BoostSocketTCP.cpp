#include "comms/BoostSocketTCP.h"

#include "comms/GenericCommsBaseError.h"

#include <boost/asio/read.hpp>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace oComms
{
    namespace
    {
        using Clock = std::chrono::steady_clock;
        using tcp = boost::asio::ip::tcp;

        // Blocking sends and receives move at most this many bytes per system call.
        constexpr std::size_t largestPiece = 65536;

        constexpr auto finePollStep = std::chrono::milliseconds (1);
        constexpr auto coarsePollStep = std::chrono::milliseconds (10);

        bool hasPassed (Clock::time_point start, int timeoutMs)
        {
            return Clock::now() - start >= std::chrono::milliseconds (timeoutMs);
        }

        std::size_t checkedLength (std::int32_t length)
        {
            if (length < 0)
                throw GenericCommsBaseError (GenericCommsBaseError::wrongSizedData);

            return static_cast<std::size_t> (length);
        }

        // One asynchronous receive: the bytes land in its own buffer, which the pending read and its
        // completion share, so that a read still running on the I/O thread after the caller has given
        // up never writes into the caller's memory. The completion writes error and bytes, then
        // publishes them with done (release); the caller reads them once it has seen done (acquire).
        struct Receive
        {
            explicit Receive (std::size_t length) : data (length) {}

            std::vector<std::uint8_t> data;
            boost::system::error_code error;
            std::size_t bytes = 0;
            std::atomic<bool> done { false };

            bool isDone() const { return done.load (std::memory_order_acquire); }
            bool hasData() const { return isDone() && bytes > 0; }
        };
    }

    struct BoostSocketTCP::Lifetime
    {
        std::mutex mutex;
        bool alive = true;
    };

    BoostSocketTCP::BoostSocketTCP (boost::asio::io_context& ioContext, std::string transportName)
        : context (ioContext),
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

    bool BoostSocketTCP::waitForConnection (int timeoutMs, bool fine)
    {
        const auto start = Clock::now();

        // A stopped context completes no connect: its owner has stopped it to end every wait.
        while (! socketConnected && ! hasPassed (start, timeoutMs) && ! context.stopped())
            std::this_thread::sleep_for (fine ? finePollStep : coarsePollStep);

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

            // async_read moves the bytes in pieces of at most 65536 bytes.
            boost::asio::async_read (*socket, boost::asio::buffer (receive->data),
                                     [receive] (const boost::system::error_code& error, std::size_t bytes)
                                     {
                                         receive->error = error;
                                         receive->bytes = bytes;
                                         receive->done.store (true, std::memory_order_release);
                                     });

            const auto start = Clock::now();

            // A stopped context completes nothing more: its owner has stopped it to end every wait.
            while (! receive->hasData() && ! hasPassed (start, timeoutMs) && ! context.stopped())
                std::this_thread::sleep_for (finePollStep);

            if (! receive->hasData())
            {
                // A cancel stops only the piece of the read that waits at that instant; a piece that
                // completes just then starts the next one after it. So the cancel is repeated until the
                // whole read has completed.
                boost::system::error_code ignored;

                while (! receive->isDone() && ! context.stopped())
                {
                    socket->cancel (ignored);
                    std::this_thread::sleep_for (finePollStep);
                }

                // Only a read that completed in full in the meantime counts; a cancelled one timed out.
                if (! receive->isDone() || receive->error || receive->bytes != total)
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
