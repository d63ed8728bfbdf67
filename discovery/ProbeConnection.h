#pragma once

#include "platform/Outcome.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>

// One TCP connection of the discovery to a device's discovery port, as a probe, an identify or a rename
// uses it: connect, send a request, receive a reply of known size, each wait bounded.
//
// The connect and the receive are asynchronous on the owner's I/O context, which a thread of the owner
// ("Discovery") runs for the connection's whole life; the calls run on the one thread that made the
// object (a probe, or a device request) and sleep until a completion wakes them, without polling. A
// stop requested on the owner's token, or a context that has stopped before the wait, ends a wait at
// once, as its time-out would. Any failure leaves the connection closed.
class ProbeConnection
{
public:
    ProbeConnection (boost::asio::io_context& context, std::stop_token stop);
    ~ProbeConnection();

    // Connects to a numeric IPv4 or IPv6 address (no name lookup) within waitMs. Fails at once when the
    // address is no address or the host refuses, else when the wait ends first.
    Outcome<> connect (const juce::String& address, std::uint16_t port, int waitMs);

    // Writes every byte (a request of a few dozen bytes: the system takes it at once).
    Outcome<> send (const std::uint8_t* bytes, std::size_t size);

    // Receives exactly size bytes within waitMs. Fails at once when the peer closes or resets the
    // connection, else when the bytes have not all arrived in time. The buffer is written only when
    // they have, and nothing writes into it after the call has returned.
    Outcome<> receive (std::uint8_t* buffer, std::size_t size, int waitMs);

    bool isConnected() const { return connected; }

private:
    struct ConnectWait;

    // Closes the socket and gives the failure back, for a caller to return.
    Failure fail (const juce::String& reason);

    boost::asio::io_context& context;
    const std::stop_token stop;

    // Shared with the pending receive's completions, which run on the context's thread and may start
    // the next piece on it. Opened, used and closed by the calling thread.
    std::shared_ptr<boost::asio::ip::tcp::socket> socket;

    // The calling thread's only.
    juce::String peer;
    bool connected = false;
};
