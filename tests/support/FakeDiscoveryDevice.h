#pragma once

#include "discovery/DiscoveryProtocol.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A device's discovery service played in-process, for tests and benchmarks: it listens on one loopback
// address and answers the requests of the discovery port with a record built from its own identity.
// Its I/O runs on a thread of its own; every public call is safe from any thread.
class FakeDiscoveryDevice
{
public:
    enum class Answer
    {
        record,             // a query or rename gets the 123-byte record; an identify gets nothing
        hundredBytes,       // the first 100 bytes of the record, then silence with the connection open
        partialThenClose,   // the first 50 bytes of the record, then the connection is closed
        silence,            // requests are read and never answered; the connection stays open
        closeAtOnce         // each connection is closed as soon as it is accepted, nothing read
    };

    struct Identity
    {
        std::uint32_t deviceType = DeviceType::rack;
        std::string name = "Rack";
        MacBytes mac {};
        std::uint8_t firmware = 7;
    };

    // Listens on address:port (port 0: a free port). Throws when it cannot listen there.
    FakeDiscoveryDevice (const std::string& address, std::uint16_t port, Identity identity, Answer answer = Answer::record);
    ~FakeDiscoveryDevice();

    std::uint16_t port() const { return listeningPort; }
    std::string address() const { return listeningAddress; }

    // While held, replies wait; each released reply goes out in the order its request came.
    void holdReplies();
    void releaseReplies (int count);

    void setName (const std::string& name);

    // The record it answers with now.
    DeviceRecord record() const;

    // Every request received so far, header and payload, in arrival order.
    std::vector<std::vector<std::uint8_t>> requests() const;
    int requestCount (DiscoveryProtocol::Command command) const;

private:
    struct Connection;

    void acceptNext();
    void readHeader (std::shared_ptr<Connection> connection);
    void onRequest (std::shared_ptr<Connection> connection);
    void reply (std::shared_ptr<Connection> connection);
    void sendQueuedReplies();

    boost::asio::io_context context;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
    boost::asio::ip::tcp::acceptor acceptor;
    std::string listeningAddress;
    std::uint16_t listeningPort = 0;
    const Answer answer;

    // Guarded by mutex: touched by the I/O thread and by the callers.
    mutable std::mutex mutex;
    Identity identity;
    std::vector<std::vector<std::uint8_t>> received;
    bool holding = false;
    int releasedReplies = 0;

    // I/O thread only: replies waiting for their release, and connections kept open on purpose.
    std::deque<std::shared_ptr<Connection>> queuedReplies;
    std::vector<std::shared_ptr<Connection>> keptOpen;

    std::thread thread;
};

// Fake devices on several loopback addresses that share one port, free on all of them.
class FakeDeviceNetwork
{
public:
    struct Member
    {
        std::string address;
        FakeDiscoveryDevice::Identity identity;
        FakeDiscoveryDevice::Answer answer = FakeDiscoveryDevice::Answer::record;
    };

    explicit FakeDeviceNetwork (const std::vector<Member>& members);

    std::uint16_t port() const { return devices.front()->port(); }
    FakeDiscoveryDevice& operator[] (size_t index) { return *devices[index]; }

private:
    std::vector<std::unique_ptr<FakeDiscoveryDevice>> devices;
};

// A MAC whose every byte is derived from one small number, for telling fakes apart.
MacBytes fakeMac (int id);
