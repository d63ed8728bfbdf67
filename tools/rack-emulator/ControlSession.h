#pragma once

#include "EmulatedRack.h"
#include "FrameLog.h"

#include <boost/asio.hpp>

#include <chrono>
#include <deque>
#include <memory>

// One connection on a rack's control port. A reading coroutine takes frames in and handles them; a
// writing coroutine sends what they queue, in order; an indicator coroutine queues IndicatorReports
// once the connection is started. When flooding, the writing coroutine fills every moment its queue
// is empty with batches of reports. Everything runs on the emulator's single I/O thread.
namespace emulator
{
    class ControlSession : public std::enable_shared_from_this<ControlSession>
    {
    public:
        ControlSession (boost::asio::ip::tcp::socket, EmulatedRack&, FrameLog&, int connectionNumber,
                        double indicatorRateHz, bool flood);

        void start();

    private:
        enum class After
        {
            nothing,
            close,
            reset
        };

        struct Outgoing
        {
            Bytes wire;             // header and payload as they go out
            std::size_t claimedLength = 0;
            Bytes loggedPayload;
            std::string fault;
            After after = After::nothing;
            std::chrono::steady_clock::time_point due {};   // not sent before (the rack's reply delay)
        };

        boost::asio::awaitable<void> readFrames (std::shared_ptr<ControlSession>);
        boost::asio::awaitable<void> writeFrames (std::shared_ptr<ControlSession>);
        boost::asio::awaitable<void> sendIndicators (std::shared_ptr<ControlSession>);
        boost::asio::awaitable<void> writeFloodBatch();
        void countFloodFrames (int frames, std::chrono::steady_clock::time_point batchStart);
        void logFloodCount();
        bool flooding() const { return flood && started && open && ! silent; }

        void handle (const Bytes& payload);
        void applyFaults();
        void reply (const Bytes& payload);
        void replyWithOddLengths();
        void queueFault (Bytes wire, std::size_t claimedLength, Bytes loggedPayload, const char* fault, After);
        void queue (Outgoing);
        void close (const std::string& reason, bool reset = false);
        bool isFaulty() const;
        int port() const { return controlPort; }

        boost::asio::ip::tcp::socket socket;
        EmulatedRack& rack;
        FrameLog& log;
        const int connection;
        const double indicatorRateHz;
        const bool flood;
        const std::chrono::steady_clock::time_point startTime = std::chrono::steady_clock::now();

        boost::asio::steady_timer writerWake;
        boost::asio::steady_timer indicatorTimer;
        boost::asio::steady_timer delayTimer;
        std::deque<Outgoing> outbox;
        int framesIn = 0;
        long floodFrames = 0; // sent since floodCountStart
        std::chrono::steady_clock::time_point floodCountStart;
        bool open = true;
        bool started = false;
        bool silent = false;
    };
}
