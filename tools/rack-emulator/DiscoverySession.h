#pragma once

#include "EmulatedRack.h"
#include "FrameLog.h"

#include <boost/asio.hpp>

#include <memory>

// One connection on a rack's discovery port: answers DeviceQuery and RenameRequest with the rack's
// record (renaming it first), logs IdentifyRequest, and plays the discovery faults of its rack.
namespace emulator
{
    class DiscoverySession : public std::enable_shared_from_this<DiscoverySession>
    {
    public:
        DiscoverySession (boost::asio::ip::tcp::socket, EmulatedRack&, FrameLog&, int connectionNumber);

        void start();

    private:
        boost::asio::awaitable<void> serve (std::shared_ptr<DiscoverySession>);
        boost::asio::awaitable<void> answer (std::uint16_t command);

        boost::asio::ip::tcp::socket socket;
        EmulatedRack& rack;
        FrameLog& log;
        const int connection;
        bool stoppedAnswering = false;
    };
}
