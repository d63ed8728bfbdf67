/*
 * Runs one TCP control connection of an emulated rack. A reader coroutine takes frames with an
 * 8-byte little-endian header holding magic and length, passes each payload to the rack, queues
 * the replies and then injects any faults set for that frame number. A writer coroutine drains the
 * outbox in order, holding each item until its due time, and flood batches are written whenever
 * the outbox is empty. The first start or poll frame can start a third coroutine that queues
 * indicator reports on a timer. The open flag, the outbox and the three timers are shared by all
 * three, and close is the only shutdown path: it cancels the timers so that waiting coroutines
 * wake up and see open false. Each coroutine holds a shared_ptr, so the object must be owned by
 * one before start.
 */
#include "ControlSession.h"

namespace emulator
{
    namespace asio = boost::asio;

    namespace
    {
        // Payloads longer than 64 KiB make the reader treat the frame as a protocol error and
        // close the connection.
        constexpr std::size_t maxPayload = 64 * 1024;
        // Only ever written into the header of a fault frame; it is far above maxPayload.
        constexpr std::uint32_t hugeLength = 0x40000000;

        std::uint32_t littleEndian32 (const std::uint8_t* bytes)
        {
            // Byte 0 is the lowest, so the bytes 01 02 00 00 read as 513.
            return (std::uint32_t) bytes[0] | ((std::uint32_t) bytes[1] << 8) | ((std::uint32_t) bytes[2] << 16)
                 | ((std::uint32_t) bytes[3] << 24);
        }

        // A report for channel 0 whose every value is 127: nothing a rack would send, so it shows if a
        // broken frame is ever applied.
        Bytes garbageReport()
        {
            Bytes report (14, 0x7f);
            report[0] = 0x0e;
            report[1] = 0;
            return report;
        }
    }

    // All the timers use the socket's executor, so their wakeups run on the same executor as the
    // socket operations.
    ControlSession::ControlSession (asio::ip::tcp::socket socketToUse, EmulatedRack& rackToUse, FrameLog& logToUse,
                                    int connectionNumber, double rateHz, bool floodReports)
        : socket (std::move (socketToUse)),
          rack (rackToUse),
          log (logToUse),
          connection (connectionNumber),
          indicatorRateHz (rateHz),
          flood (floodReports),
          writerWake (socket.get_executor()),
          indicatorTimer (socket.get_executor()),
          delayTimer (socket.get_executor())
    {
    }

    void ControlSession::start()
    {
        log.event (rack.address(), port(), connection, "accepted");

        const auto& faults = rack.options().faults;
        // silentAfter is optional, so it equals 0 only when it is set to 0; an unset value does
        // not make the session silent here.
        silent = isFaulty() && faults.silentAfter == 0;

        auto executor = socket.get_executor();
        // Each coroutine holds its own shared_ptr, which keeps the session alive until both loops
        // have ended.
        asio::co_spawn (executor, readFrames (shared_from_this()), asio::detached);
        asio::co_spawn (executor, writeFrames (shared_from_this()), asio::detached);
    }

    bool ControlSession::isFaulty() const
    {
        const int faulty = rack.options().faults.faultyConnections;
        // A faultyConnections value of 0 selects every connection; a value of 2, for example,
        // selects connections numbered 2 or lower.
        return faulty == 0 || connection <= faulty;
    }

    asio::awaitable<void> ControlSession::readFrames (std::shared_ptr<ControlSession>)
    {
        try
        {
            while (open)
            {
                std::uint8_t header[8];
                // async_read either fills all 8 bytes or throws; the peer closing lands in the
                // catch below as eof.
                co_await asio::async_read (socket, asio::buffer (header), asio::use_awaitable);

                const auto magic = littleEndian32 (header);
                const auto length = littleEndian32 (header + 4);

                // Magic is checked first, so a frame that is wrong on both counts is logged as
                // bad-magic.
                if (magic != controlMagic || length > maxPayload)
                {
                    log.event (rack.address(), port(), connection, magic != controlMagic ? "bad-magic" : "too-long",
                               "\"magic\":" + std::to_string (magic) + ",\"length\":" + std::to_string (length));
                    close ("protocol-error");
                    break;
                }

                // A zero-length payload skips the read but is still counted, logged and handled.
                Bytes payload (length);
                if (length > 0)
                    co_await asio::async_read (socket, asio::buffer (payload), asio::use_awaitable);

                // framesIn is counted before handle and applyFaults, so both see 1 for the first
                // frame, and the fault counts refer to this number.
                ++framesIn;
                log.frame (rack.address(), port(), connection, "in", length, payload);
                handle (payload);
                // Running after handle puts any fault frames in the outbox behind the replies to
                // the same frame.
                applyFaults();
            }
        }
        catch (const boost::system::system_error& e)
        {
            close (e.code() == asio::error::eof ? "closed-by-peer" : e.code().message());
        }
    }

    asio::awaitable<void> ControlSession::writeFrames (std::shared_ptr<ControlSession>)
    {
        try
        {
            while (open)
            {
                if (outbox.empty() && flooding())
                {
                    co_await writeFloodBatch();
                    continue;
                }

                if (outbox.empty())
                {
                    boost::system::error_code ignored;
                    // Waits with no deadline; queue and close cancel writerWake to end the wait,
                    // and the error that follows is ignored.
                    writerWake.expires_at (asio::steady_timer::time_point::max());
                    co_await writerWake.async_wait (asio::redirect_error (asio::use_awaitable, ignored));
                    continue;
                }

                // A delayed reply waits for its time; the ones queued after it wait behind it.
                if (outbox.front().due > std::chrono::steady_clock::now())
                {
                    boost::system::error_code ignored;
                    delayTimer.expires_at (outbox.front().due);
                    co_await delayTimer.async_wait (asio::redirect_error (asio::use_awaitable, ignored));
                    continue;
                }

                // The item is taken off the queue before the write, so replies queued while the
                // write is in progress go behind it.
                auto item = std::move (outbox.front());
                outbox.pop_front();

                // An empty wire belongs to a close-only item, which writes nothing. The log uses
                // the claimed length, which for fault frames differs from the bytes sent.
                if (! item.wire.empty())
                {
                    co_await asio::async_write (socket, asio::buffer (item.wire), asio::use_awaitable);
                    log.frame (rack.address(), port(), connection, "out", item.claimedLength, item.loggedPayload,
                               item.fault);
                }

                if (item.after != After::nothing)
                    close (item.fault, item.after == After::reset);
            }
        }
        catch (const boost::system::system_error& e)
        {
            // When the writer's own close started this, the socket error that follows reaches here
            // and close returns at once.
            close (e.code().message());
        }
    }

    // A few rounds of the rack's nine StateReports and an IndicatorReport, written at once: the reader
    // at the other end, not the emulator, sets the pace. Queued replies go out between two batches.
    asio::awaitable<void> ControlSession::writeFloodBatch()
    {
        constexpr int rounds = 8;
        constexpr int framesPerRound = 10;
        const auto batchStart = std::chrono::steady_clock::now();
        // Taken once per batch, so every indicator report in a batch carries the same time.
        const std::chrono::duration<double> elapsed = batchStart - startTime;

        Bytes batch;
        // Sized for each round's nine 22-byte state frames plus one 11-byte indicator frame, 1672
        // bytes for 8 rounds; it only sizes the buffer ahead, and other report sizes still fit.
        batch.reserve (rounds * (9 * (8 + 14) + 8 + 3));

        for (int round = 0; round < rounds; ++round)
        {
            for (int channel = 0; channel <= 8; ++channel)
            {
                const auto wire = EmulatedRack::frame (rack.stateReport (channel));
                batch.insert (batch.end(), wire.begin(), wire.end());
            }

            const auto wire = EmulatedRack::frame (rack.indicatorReport (elapsed.count()));
            batch.insert (batch.end(), wire.begin(), wire.end());
        }

        co_await asio::async_write (socket, asio::buffer (batch), asio::use_awaitable);
        // 8 rounds of 10 frames counts 80 frames, and they are counted only once the write has
        // finished.
        countFloodFrames (rounds * framesPerRound, batchStart);
    }

    // Flood frames are too many to log one by one: a "flood" event each second, and one when the
    // connection closes, gives their count.
    void ControlSession::countFloodFrames (int frames, std::chrono::steady_clock::time_point batchStart)
    {
        // A count that has just been reset starts a new window at this batch, and a count is
        // logged once its window is at least a second old.
        if (floodFrames == 0)
            floodCountStart = batchStart;

        floodFrames += frames;
        const std::chrono::duration<double> counted = std::chrono::steady_clock::now() - floodCountStart;

        if (counted.count() >= 1.0)
            logFloodCount();
    }

    void ControlSession::logFloodCount()
    {
        // close calls this every time, so a session that never flooded logs no flood event.
        if (floodFrames == 0)
            return;

        const std::chrono::duration<double> counted = std::chrono::steady_clock::now() - floodCountStart;
        log.event (rack.address(), port(), connection, "flood",
                   "\"frames\":" + std::to_string (floodFrames) + ",\"seconds\":" + std::to_string (counted.count()));
        floodFrames = 0;
    }

    asio::awaitable<void> ControlSession::sendIndicators (std::shared_ptr<ControlSession>)
    {
        // Only spawned when the rate is above zero; 20 Hz gives a 50 ms period.
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
            std::chrono::duration<double> (1.0 / indicatorRateHz));

        while (open)
        {
            boost::system::error_code error;
            indicatorTimer.expires_after (period);
            co_await indicatorTimer.async_wait (asio::redirect_error (asio::use_awaitable, error));

            // close cancels indicatorTimer, so the wait ends with an error and the loop stops.
            if (error || ! open)
                break;

            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - startTime;
            // Goes through reply, so a silent session sends none, and the reply delay applies as
            // to any other reply.
            reply (rack.indicatorReport (elapsed.count()));
        }
    }

    void ControlSession::handle (const Bytes& payload)
    {
        int reportChannel = 0;
        const auto handled = rack.handleControlPayload (payload, reportChannel);

        // A first frame that does not identify is only logged; it is still handled below.
        if (framesIn == 1 && handled != Handled::identification)
            log.event (rack.address(), port(), connection, "not-identified");

        switch (handled)
        {
            case Handled::identification:
            {
                const auto id = EmulatedRack::readIdentification (payload);
                log.event (rack.address(), port(), connection, "identified",
                           "\"first\":" + std::string (framesIn == 1 ? "true" : "false")
                               + ",\"version\":" + std::to_string (id.version)
                               + ",\"application\":" + FrameLog::quoted (id.application)
                               + ",\"company\":" + FrameLog::quoted (id.company)
                               + ",\"zeroGaps\":" + (id.zeroGaps ? "true" : "false"));
                reply (EmulatedRack::ackNotice());
                break;
            }

            case Handled::settings:
            case Handled::action:
                reply (rack.stateReport (reportChannel));
                replyWithOddLengths();
                break;

            case Handled::startOrPoll:
                // Nine state reports, one for each channel from 0 to 8, then an indicator report
                // at time 0.
                for (int channel = 0; channel <= 8; ++channel)
                    reply (rack.stateReport (channel));

                reply (rack.indicatorReport (0.0));
                replyWithOddLengths();

                // started makes the indicator coroutine start only once per session; later start
                // or poll frames only send the reports again.
                if (! started && indicatorRateHz > 0)
                    asio::co_spawn (socket.get_executor(), sendIndicators (shared_from_this()), asio::detached);

                started = true;
                break;

            case Handled::unknown:
                log.event (rack.address(), port(), connection, "unknown-frame");
                break;
        }
    }

    void ControlSession::applyFaults()
    {
        if (! isFaulty())
            return;

        const auto& faults = rack.options().faults;
        // A fault fires only when its count equals the current frame number, so each one fires at
        // most once; an unset count never fires.
        auto firesNow = [this] (const std::optional<int>& after) { return after.has_value() && *after == framesIn; };

        if (firesNow (faults.silentAfter))
            silent = true;

        if (firesNow (faults.wrongMagicAfter))
        {
            const auto report = garbageReport();
            queueFault (EmulatedRack::frame (report, controlMagic + 1), report.size(), report, "wrong-magic", After::nothing);
        }

        if (firesNow (faults.hugeLengthAfter))
        {
            auto wire = EmulatedRack::frame (garbageReport());
            // The 14-byte body is sent as it is, but the header's length bytes, in little-endian
            // order, claim hugeLength.
            wire[4] = (std::uint8_t) (hugeLength & 0xff);
            wire[5] = (std::uint8_t) ((hugeLength >> 8) & 0xff);
            wire[6] = (std::uint8_t) ((hugeLength >> 16) & 0xff);
            wire[7] = (std::uint8_t) (hugeLength >> 24);
            queueFault (wire, hugeLength, garbageReport(), "huge-length", After::nothing);
        }

        if (firesNow (faults.resetAfter))
        {
            auto wire = EmulatedRack::frame (garbageReport());
            // Keeps the header and 7 of the 14 payload bytes while the header still claims 14;
            // After::reset then resets the socket.
            wire.resize (8 + 7);
            queueFault (wire, 14, Bytes (wire.begin() + 8, wire.end()), "reset-mid-frame", After::reset);
        }

        // Faults that fire on the same frame are queued in the order of these tests.
        if (firesNow (faults.closeAfter))
            queueFault ({}, 0, {}, "close-after", After::close);
    }

    void ControlSession::reply (const Bytes& payload)
    {
        // Fault frames bypass this check through queueFault, so a silent session still sends them.
        if (silent)
            return;

        queue ({ EmulatedRack::frame (payload), payload.size(), payload, {}, After::nothing });
    }

    // Frames a rack does not send, each shaped like a channel-0 report of garbage values: the
    // application must ignore every one of them.
    void ControlSession::replyWithOddLengths()
    {
        if (! rack.options().faults.oddLengths || ! isFaulty())
            return;

        // resize cuts the garbage report short or pads it with 0x7f; a length of 0 still goes out
        // as a bare header, and the list leaves out 14, the report's own length.
        for (const std::size_t length : { 0, 2, 13, 15, 40, 99, 100, 300 })
        {
            auto payload = garbageReport();
            payload.resize (length, 0x7f);
            reply (payload);
        }
    }

    void ControlSession::queueFault (Bytes wire, std::size_t claimedLength, Bytes loggedPayload, const char* fault,
                                     After after)
    {
        queue ({ std::move (wire), claimedLength, std::move (loggedPayload), fault, after });
    }

    void ControlSession::queue (Outgoing item)
    {
        if (! open)
            return;

        // Every item gets the same delay from the moment it is queued, so with a delay of 0 it is
        // due at once.
        item.due = std::chrono::steady_clock::now() + std::chrono::milliseconds (rack.options().replyDelayMs);
        outbox.push_back (std::move (item));
        // Ends the writer's idle wait; if the writer is busy, it finds the item on its next pass.
        writerWake.cancel();
    }

    void ControlSession::close (const std::string& reason, bool reset)
    {
        if (! open)
            return;

        open = false;
        boost::system::error_code ignored;

        // A zero linger time makes the close that follows reset the TCP connection instead of
        // closing it in order.
        if (reset)
            socket.set_option (asio::socket_base::linger (true, 0), ignored);

        socket.close (ignored);
        writerWake.cancel();
        // Cancelling all three timers ends any wait in the writer or indicator loop, and each loop
        // then stops because open is false.
        indicatorTimer.cancel();
        delayTimer.cancel();
        // Logs the last flood count, if any, before the closed event.
        logFloodCount();
        log.event (rack.address(), port(), connection, "closed", "\"reason\":" + FrameLog::quoted (reason));
    }
}
