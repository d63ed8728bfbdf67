/*
 * Serves one discovery-port connection as a coroutine loop. Each pass reads a 12-byte header,
 * checks its magic and length, reads the payload and logs the whole frame. It then answers,
 * renames and answers, or only logs, depending on the command. A bad header or an unknown command
 * ends the loop, and read errors arrive as exceptions. Every way out closes the socket and logs
 * one closed event with a reason.
 */
#include "DiscoverySession.h"

namespace emulator
{
    namespace asio = boost::asio;

    namespace
    {
        constexpr std::size_t headerLength = 12;
        constexpr std::size_t maxRequestPayload = 1024;
        constexpr std::size_t shortRecordLength = 100;
        constexpr std::uint16_t queryCommand = 0, renameCommand = 1, identifyCommand = 2;

        // Reads count bytes, lowest first: for bytes 34 12 and count 2 the loop takes 0x12, then
        // shifts it and adds 0x34, giving 0x1234.
        std::uint32_t littleEndian (const std::uint8_t* bytes, int count)
        {
            std::uint32_t value = 0;
            for (int i = count - 1; i >= 0; --i)
                value = (value << 8) | bytes[i];
            return value;
        }
    }

    DiscoverySession::DiscoverySession (asio::ip::tcp::socket socketToUse, EmulatedRack& rackToUse, FrameLog& logToUse,
                                        int connectionNumber)
        : socket (std::move (socketToUse)), rack (rackToUse), log (logToUse), connection (connectionNumber)
    {
    }

    void DiscoverySession::start()
    {
        log.event (rack.address(), discoveryPort, connection, "accepted");
        // The shared pointer handed to serve lives in the coroutine frame, so the session stays
        // alive until serve returns, even after the caller of start lets go of it.
        asio::co_spawn (socket.get_executor(), serve (shared_from_this()), asio::detached);
    }

    asio::awaitable<void> DiscoverySession::serve (std::shared_ptr<DiscoverySession>)
    {
        // Kept when the peer ends the stream cleanly between frames; the break paths and the catch
        // overwrite it.
        std::string reason = "closed-by-peer";

        try
        {
            for (;;)
            {
                Bytes message (headerLength);
                co_await asio::async_read (socket, asio::buffer (message), asio::use_awaitable);

                const auto payloadLength = littleEndian (message.data(), 4);
                const auto magic = littleEndian (message.data() + 4, 4);
                const auto command = (std::uint16_t) littleEndian (message.data() + 8, 2);
                const auto deviceType = littleEndian (message.data() + 10, 2);

                // Checked before reading on, so an oversized length never sizes the buffer and
                // only the header is logged; when both tests fail, the reason given is bad-magic.
                if (magic != discoveryMagic || payloadLength > maxRequestPayload)
                {
                    log.frame (rack.address(), discoveryPort, connection, "in", message.size(), message);
                    reason = magic != discoveryMagic ? "bad-magic" : "too-long";
                    break;
                }

                message.resize (headerLength + payloadLength);
                if (payloadLength > 0)
                    co_await asio::async_read (socket, asio::buffer (message.data() + headerLength, payloadLength),
                                               asio::use_awaitable);

                log.frame (rack.address(), discoveryPort, connection, "in", message.size(), message);

                if (command == queryCommand)
                {
                    co_await answer (command);
                }
                else if (command == renameCommand)
                {
                    // The name runs up to the first zero byte of the payload.
                    std::string newName;
                    // Stops at the end of the buffer, at a zero byte or at 31 characters,
                    // whichever comes first, so an empty payload gives an empty name.
                    for (std::size_t i = headerLength; i < message.size() && message[i] != 0 && newName.size() < 31; ++i)
                        newName += (char) message[i];

                    log.event (rack.address(), discoveryPort, connection, "renamed",
                               "\"name\":" + FrameLog::quoted (newName) + ",\"deviceType\":" + std::to_string (deviceType));
                    rack.rename (newName);
                    co_await answer (command);
                }
                else if (command == identifyCommand)
                {
                    // Identify is logged but gets no answer.
                    log.event (rack.address(), discoveryPort, connection, "identify",
                               "\"deviceType\":" + std::to_string (deviceType));
                }
                else
                {
                    reason = "unknown-command";
                    break;
                }
            }
        }
        catch (const boost::system::system_error& e)
        {
            // eof means the peer closed between reads, which keeps the default reason; any other
            // error puts its message into the closed event.
            if (e.code() != asio::error::eof)
                reason = e.code().message();
        }

        // The error-code overload is used so that a failing close cannot throw past the final log
        // line.
        boost::system::error_code ignored;
        socket.close (ignored);
        log.event (rack.address(), discoveryPort, connection, "closed", "\"reason\":" + FrameLog::quoted (reason));
    }

    asio::awaitable<void> DiscoverySession::answer (std::uint16_t command)
    {
        const auto mode = rack.options().discovery;

        // The mode is read afresh on every answer. Silent mode, or a cut record already sent on
        // this connection, sends nothing, although serve has still logged the request.
        if (mode == DiscoveryMode::silent || stoppedAnswering)
            co_return;

        auto record = rack.deviceRecord (command);

        // The record is cut to 100 of its 123 bytes, and every later request on this connection
        // goes unanswered.
        if (mode == DiscoveryMode::shortRecord)
        {
            record.resize (shortRecordLength);
            stoppedAnswering = true;
        }

        co_await asio::async_write (socket, asio::buffer (record), asio::use_awaitable);
        // Logged only after the write completes, and tagged when the record was cut.
        log.frame (rack.address(), discoveryPort, connection, "out", record.size(), record,
                   mode == DiscoveryMode::shortRecord ? "short-record" : "");
    }
}
