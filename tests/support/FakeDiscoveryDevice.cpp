/*
 * Plays one discovery device over TCP, with all socket work on its own io_context thread. The
 * constructor listens and arms the accept loop; each accepted connection (except under
 * closeAtOnce) reads a fixed header, then a payload whose length the header's first four bytes
 * give. onRequest logs every request under the mutex, applies renames, goes straight back to
 * reading after an identify, and queues anything else for sendQueuedReplies. That function obeys
 * the hold and release count, builds the record at send time, and hands it to reply, which writes
 * according to the Answer mode. A connection lives as long as a pending handler or keptOpen holds
 * its shared_ptr.
 */
#include "support/FakeDiscoveryDevice.h"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <stdexcept>

using boost::asio::ip::tcp;

namespace
{
    // Little-endian: the bytes 0x10 0x00 0x00 0x00 give 16.
    std::uint32_t readLE32 (const std::uint8_t* p)
    {
        return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
    }

    void writeLE32 (std::uint8_t* p, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = (std::uint8_t) (value >> (8 * i));
    }

    // Requests carry at most the 31-byte name; anything longer is not read.
    constexpr std::uint32_t largestPayload = 64;
}

// Only the id's low 16 bits vary the MAC, as its last two bytes: id 258 ends in 0x01 0x02. Ids 1
// and 65537 therefore give the same MAC.
MacBytes fakeMac (int id)
{
    return { 0x02, 0x54, 0x41, 0x52, (std::uint8_t) (id >> 8), (std::uint8_t) id };
}

// One per accepted connection; reply stays here so the buffer handed to async_write outlives the
// call that starts it.
struct FakeDiscoveryDevice::Connection
{
    explicit Connection (tcp::socket s) : socket (std::move (s)) {}

    tcp::socket socket;
    std::array<std::uint8_t, DiscoveryProtocol::headerSize> header {};
    std::vector<std::uint8_t> payload;
    DeviceRecord reply;
};

FakeDiscoveryDevice::FakeDiscoveryDevice (const std::string& address, std::uint16_t port, Identity deviceIdentity, Answer deviceAnswer)
    : work (boost::asio::make_work_guard (context)),
      acceptor (context),
      listeningAddress (address),
      answer (deviceAnswer),
      identity (std::move (deviceIdentity))
{
    // make_address and the acceptor calls throw on failure, and FakeDeviceNetwork relies on that
    // to try another port. With port 0, local_endpoint reports the port the system picked.
    const tcp::endpoint endpoint (boost::asio::ip::make_address (address), port);
    acceptor.open (endpoint.protocol());
    acceptor.set_option (tcp::acceptor::reuse_address (true));
    acceptor.bind (endpoint);
    acceptor.listen();
    listeningPort = acceptor.local_endpoint().port();

    acceptNext();
    thread = std::thread ([this] { context.run(); });
}

FakeDiscoveryDevice::~FakeDiscoveryDevice()
{
    // stop abandons pending handlers, and the join comes before any member is destroyed, so no
    // handler runs on freed state.
    context.stop();
    thread.join();
}

void FakeDiscoveryDevice::acceptNext()
{
    acceptor.async_accept ([this] (const boost::system::error_code& error, tcp::socket socket)
    {
        // Any accept error, including the abort on stop, ends the accept loop.
        if (error)
            return;

        if (answer == Answer::closeAtOnce)
        {
            boost::system::error_code ignored;
            socket.close (ignored);
        }
        else
        {
            readHeader (std::make_shared<Connection> (std::move (socket)));
        }

        // Re-arming after every accept keeps the device taking new connections alongside open
        // ones.
        acceptNext();
    });
}

void FakeDiscoveryDevice::readHeader (std::shared_ptr<Connection> connection)
{
    boost::asio::async_read (connection->socket, boost::asio::buffer (connection->header),
                             [this, connection] (const boost::system::error_code& error, std::size_t)
    {
        if (error)
            return;

        // The length is capped: a header claiming 200 bytes reads only 64.
        connection->payload.assign (std::min (readLE32 (connection->header.data()), largestPayload), 0);
        boost::asio::async_read (connection->socket, boost::asio::buffer (connection->payload),
                                 [this, connection] (const boost::system::error_code& payloadError, std::size_t)
        {
            if (! payloadError)
                onRequest (connection);
        });
    });
}

void FakeDiscoveryDevice::onRequest (std::shared_ptr<Connection> connection)
{
    // The command is the little-endian 16-bit value at header bytes 8 and 9.
    const auto command = (std::uint16_t) (connection->header[8] | (connection->header[9] << 8));

    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto request = std::vector<std::uint8_t> (connection->header.begin(), connection->header.end());
        request.insert (request.end(), connection->payload.begin(), connection->payload.end());
        received.push_back (std::move (request));

        // The new name is the payload up to its first zero byte, or the whole payload when it has
        // none.
        if (command == DiscoveryProtocol::renameRequest)
        {
            const auto* name = connection->payload.data();
            const auto length = std::find (name, name + connection->payload.size(), 0) - name;
            identity.name.assign (reinterpret_cast<const char*> (name), (size_t) length);
        }
    }

    // An identify gets no reply; the connection just waits for its next request.
    if (command == DiscoveryProtocol::identifyRequest)
    {
        readHeader (connection);
        return;
    }

    // The queue is touched only on the I/O thread, where both this and the posted
    // sendQueuedReplies run.
    queuedReplies.push_back (connection);
    sendQueuedReplies();
}

void FakeDiscoveryDevice::sendQueuedReplies()
{
    while (! queuedReplies.empty())
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);

            // While held with nothing released, the loop stops and leaves the queue intact. Each
            // release lets one reply through: releasing 2 with 3 queued sends 2 and keeps 1.
            if (holding && releasedReplies == 0)
                return;

            if (holding)
                --releasedReplies;
        }

        auto connection = queuedReplies.front();
        queuedReplies.pop_front();
        // The record is built only now, so a rename or setName made while a reply was held shows
        // up in it.
        connection->reply = record();
        reply (connection);
    }
}

void FakeDiscoveryDevice::reply (std::shared_ptr<Connection> connection)
{
    const auto* bytes = connection->reply.bytes.data();

    switch (answer)
    {
        case Answer::record:
            // The full record, then the connection reads its next request.
            boost::asio::async_write (connection->socket, boost::asio::buffer (bytes, DeviceRecord::size),
                                      [this, connection] (const boost::system::error_code& error, std::size_t)
            {
                if (! error)
                    readHeader (connection);
            });
            break;

        case Answer::hundredBytes:
            // keptOpen keeps the socket alive after the write handler finishes, and nothing more
            // is read.
            keptOpen.push_back (connection);
            boost::asio::async_write (connection->socket, boost::asio::buffer (bytes, 100),
                                      [connection] (const boost::system::error_code&, std::size_t) {});
            break;

        case Answer::partialThenClose:
            boost::asio::async_write (connection->socket, boost::asio::buffer (bytes, 50),
                                      [connection] (const boost::system::error_code&, std::size_t)
            {
                boost::system::error_code ignored;
                connection->socket.shutdown (tcp::socket::shutdown_both, ignored);
                connection->socket.close (ignored);
            });
            break;

        case Answer::silence:
        case Answer::closeAtOnce:
            // No write and no read; keptOpen alone keeps the connection open.
            keptOpen.push_back (connection);
            break;
    }
}

void FakeDiscoveryDevice::holdReplies()
{
    const std::lock_guard<std::mutex> lock (mutex);
    holding = true;
}

void FakeDiscoveryDevice::releaseReplies (int count)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        releasedReplies += count;
    }

    // Posted, so that the queue is only ever touched on the I/O thread.
    boost::asio::post (context, [this] { sendQueuedReplies(); });
}

void FakeDiscoveryDevice::setName (const std::string& name)
{
    const std::lock_guard<std::mutex> lock (mutex);
    identity.name = name;
}

DeviceRecord FakeDiscoveryDevice::record() const
{
    const std::lock_guard<std::mutex> lock (mutex);

    // The device's own header (payload length, magic, command 0, type), then the fields the application
    // reads; the rest stays zero.
    DeviceRecord record;
    auto* bytes = record.bytes.data();
    // The record's own header: the payload length is the record size less the header size. Byte 10
    // holds the type's low byte, and the full type goes again at its field offset.
    writeLE32 (bytes, DeviceRecord::size - DiscoveryProtocol::headerSize);
    writeLE32 (bytes + 4, DiscoveryProtocol::magic);
    bytes[10] = (std::uint8_t) identity.deviceType;
    writeLE32 (bytes + DeviceRecord::deviceTypeOffset, identity.deviceType);
    bytes[DeviceRecord::firmwareOffset] = identity.firmware;
    // A name longer than the field is cut to nameFieldSize bytes.
    std::copy_n (identity.name.begin(), std::min<size_t> (identity.name.size(), DeviceRecord::nameFieldSize),
                 bytes + DeviceRecord::nameOffset);
    std::copy (identity.mac.begin(), identity.mac.end(), bytes + DeviceRecord::macOffset);
    // The listening address goes in as its four IPv4 bytes.
    const auto address = boost::asio::ip::make_address_v4 (listeningAddress).to_bytes();
    std::copy (address.begin(), address.end(), bytes + DeviceRecord::addressOffset);
    return record;
}

std::vector<std::vector<std::uint8_t>> FakeDiscoveryDevice::requests() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return received;
}

int FakeDiscoveryDevice::requestCount (DiscoveryProtocol::Command command) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    // A match needs byte 9 to be zero, so only commands below 256 are ever counted.
    return (int) std::count_if (received.begin(), received.end(),
                                [command] (const auto& request) { return request[8] == command && request[9] == 0; });
}

FakeDeviceNetwork::FakeDeviceNetwork (const std::vector<Member>& members)
{
    // The first device takes a free port; the others need the same one, which may be taken on their
    // address, so the whole set is tried again on another port.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        // Clearing destroys the devices of the failed attempt and frees their ports. The first
        // device takes port 0 and the rest reuse its port, so a throw from any member restarts the
        // whole set; after 20 failed sets the constructor throws.
        devices.clear();

        try
        {
            for (const auto& member : members)
                devices.push_back (std::make_unique<FakeDiscoveryDevice> (member.address, devices.empty() ? 0 : port(),
                                                                          member.identity, member.answer));
            return;
        }
        catch (const std::exception&)
        {
        }
    }

    throw std::runtime_error ("no port free on every fake device address");
}
