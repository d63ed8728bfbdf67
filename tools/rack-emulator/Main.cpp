// rack-emulator: behaves like one or more racks on local addresses, for tests, benchmarks and trying
// the application without hardware. See EmulatorOptions.cpp for the options (or run with --help).

#include "ControlSession.h"
#include "DiscoverySession.h"
#include "EmulatedRack.h"
#include "EmulatorOptions.h"
#include "FrameLog.h"

#include <boost/asio.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
    namespace asio = boost::asio;
    using asio::ip::tcp;
    using namespace emulator;

    // The message main prints after its prefix, and the code the process exits with: 2 for a bad
    // address (the same as for a bad command line), 1 for a log or listen failure.
    struct Failure
    {
        std::string message;
        int exitCode;
    };

    // Runs open, reuse_address, bind and listen in that order, each only if every step before it
    // worked; the first error stops the chain and is turned into the error text.
    std::optional<tcp::acceptor> listenOn (asio::io_context& io, const asio::ip::address_v4& address,
                                           std::uint16_t port, std::string& error)
    {
        tcp::acceptor acceptor (io);
        const tcp::endpoint endpoint (address, port);
        boost::system::error_code ec;

        acceptor.open (endpoint.protocol(), ec);
        if (! ec)
            acceptor.set_option (tcp::acceptor::reuse_address (true), ec);
        if (! ec)
            acceptor.bind (endpoint, ec);
        if (! ec)
            acceptor.listen (asio::socket_base::max_listen_connections, ec);

        if (ec)
        {
            error = "cannot listen on " + address.to_string() + ":" + std::to_string (port) + ": " + ec.message();
            return std::nullopt;
        }

        return acceptor;
    }

    // One coroutine per listening socket. Connection numbers start at 1 separately for each rack
    // and port. The extra arguments are handed to each new session, and this loop keeps no pointer
    // to the sessions it starts.
    template <typename Session, typename... Extra>
    asio::awaitable<void> acceptConnections (tcp::acceptor acceptor, EmulatedRack& rack, FrameLog& log, Extra... extra)
    {
        for (int connection = 1;; ++connection)
        {
            auto socket = co_await acceptor.async_accept (asio::use_awaitable);
            std::make_shared<Session> (std::move (socket), rack, log, connection, extra...)->start();
        }
    }

    // Every address is parsed before any socket is opened, so a bad address fails with nothing
    // listening.
    std::optional<Failure> run (const Options& options)
    {
        FrameLog log;
        if (! log.open (options.logPath))
            return Failure { "cannot open log file '" + options.logPath + "'", 1 };

        std::vector<std::unique_ptr<EmulatedRack>> racks;
        std::vector<asio::ip::address_v4> addresses;

        for (const auto& rackOptions : options.racks)
        {
            boost::system::error_code ec;
            const auto address = asio::ip::make_address_v4 (rackOptions.address, ec);

            if (ec)
                return Failure { "bad address '" + rackOptions.address + "' (expected a dotted IPv4 address)", 2 };

            addresses.push_back (address);
            racks.push_back (std::make_unique<EmulatedRack> (rackOptions));
        }

        asio::io_context io;

        for (size_t i = 0; i < racks.size(); ++i)
        {
            auto& rack = *racks[i];
            std::string error;

            // With refuse set, no control listener is made at all, so connects to that rack's
            // control port are refused; discovery still listens.
            if (! rack.options().faults.refuse)
            {
                auto control = listenOn (io, addresses[i], controlPort, error);
                if (! control)
                    return Failure { error, 1 };

                asio::co_spawn (io, acceptConnections<ControlSession> (std::move (*control), rack, log,
                                                                       options.indicatorRateHz, options.flood),
                                asio::detached);
            }

            // The discovery port listens for every rack, whatever its control faults are.
            auto discovery = listenOn (io, addresses[i], discoveryPort, error);
            if (! discovery)
                return Failure { error, 1 };

            asio::co_spawn (io, acceptConnections<DiscoverySession> (std::move (*discovery), rack, log), asio::detached);
        }

        // SIGINT or SIGTERM stops the loop, so run returns and the sockets and the log are
        // released by their destructors.
        asio::signal_set stopSignals (io, SIGINT, SIGTERM);
        stopSignals.async_wait ([&io] (const boost::system::error_code&, int) { io.stop(); });

        // "ready" is printed and flushed only after every port is bound, so a test that waits for
        // this line can connect straight away.
        std::printf ("ready\n");
        std::fflush (stdout);
        io.run();
        return std::nullopt;
    }
}

int main (int argc, char** argv)
{
    // argv[0], the program name, is left out of the options.
    const auto parsed = parseOptions (std::vector<std::string> (argv + 1, argv + argc));

    if (! parsed.error.empty())
    {
        std::fprintf (stderr, "rack-emulator: %s\n\n%s", parsed.error.c_str(), usageText);
        // A bad command line exits with 2 and puts the usage text on stderr, after the error.
        return 2;
    }

    if (parsed.options.help)
    {
        std::fputs (usageText, stdout);
        return 0;
    }

    // Anything thrown while the racks are set up or served ends the process with code 1.
    try
    {
        if (const auto failure = run (parsed.options))
        {
            std::fprintf (stderr, "rack-emulator: %s\n", failure->message.c_str());
            return failure->exitCode;
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "rack-emulator: %s\n", e.what());
        return 1;
    }

    return 0;
}
