#pragma once

#include "comms/GenericComms.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <stop_token>

namespace oComms
{
    // The library's TCP client transport over one Boost.Asio socket. Connecting is asynchronous and
    // completes on the thread that runs the owner's I/O context; reads and writes run on the caller's
    // thread and move exactly the number of bytes asked for, or throw. Any failed operation leaves the
    // transport closed.
    //
    // The owner runs the context on a thread of its own for the transport's whole life. Each transport is
    // used by the one thread that created it; only the completions run on the context's thread. The
    // timed waits sleep until a completion wakes them (no polling); a stop requested on the owner's
    // token, or a context that has stopped before the wait, ends them at once.
    class BoostSocketTCP : public GenericCommsUnbuffered
    {
    public:
        BoostSocketTCP (boost::asio::io_context& context, std::string name, std::stop_token stop = {});
        ~BoostSocketTCP() override;

        // Starts connecting to a numeric IPv4 or IPv6 address (no name lookup). The result is always
        // false: the outcome is learned through waitForConnection(). A host text that is not an address
        // starts nothing.
        bool open (std::uint16_t port, std::string host) override;

        // Waits until the connect has completed (made, refused or failed) or timeoutMs have passed.
        // Returns whether the transport is connected.
        bool waitForConnection (int timeoutMs);

        std::int32_t write (const void* data, std::int32_t length) override;

        // Blocks without a time-out until length bytes have arrived.
        std::int32_t read (void* buffer, std::int32_t length) override;

        // Receives exactly length bytes within timeoutMs. Throws code 11 when they have not all arrived in
        // time, a system error when the read failed (the peer closed or reset the connection: at once,
        // not at the time-out), code 21 on a short count. A stop ends the wait at once, as a time-out.
        // The buffer is written only when all bytes have arrived, and nothing writes into it after the
        // call has returned or thrown.
        virtual std::int32_t readTimed (void* buffer, std::int32_t length, int timeoutMs);

        // Cancels pending operations and closes the socket; failures are swallowed.
        void close() override;

    private:
        struct Lifetime;

        void onConnect (const boost::system::error_code& error);
        void throwUnlessOpen() const;

        boost::asio::io_context& context;
        const std::stop_token stop;
        std::shared_ptr<boost::asio::ip::tcp::socket> socket;       // guarded by connectLock for open/close
        std::shared_ptr<boost::asio::ip::tcp::endpoint> endpoint;   // written by open() under connectLock

        // Shared with the pending connect completion, so that a completion that runs after the destructor
        // has started does not touch this object.
        std::shared_ptr<Lifetime> lifetime;
    };
}
