#include "discovery/NetworkDiscovery.h"

#include "discovery/ParallelProbes.h"
#include "discovery/ProbeConnection.h"
#include "platform/Platform.h"

#include <algorithm>

NetworkDiscovery::NetworkDiscovery (bool startNow, Settings discoverySettings)
    : settings (std::move (discoverySettings)),
      work (boost::asio::make_work_guard (ioContext))
{
    ioThread = std::make_shared<std::thread> ([this]
    {
        Platform::nameCurrentThread ("Discovery");
        ioContext.run();
    });

    if (startNow)
        startScan();
}

NetworkDiscovery::~NetworkDiscovery()
{
    // Every probe's wait ends at the stop request, its socket is closed on the way out, and the sweep
    // ends with what it has found; the stopped context completes nothing more.
    stopping.request_stop();
    work.reset();
    ioContext.stop();
    ioThread->join();

    if (scanThread != nullptr)
        scanThread->join();
}

void NetworkDiscovery::startScan()
{
    // Claimed here rather than by the sweep thread, so that a second call right after the first finds
    // the sweep running.
    bool wasIdle = true;

    if (! idle.compare_exchange_strong (wasIdle, false))
        return;

    if (scanThread != nullptr)
    {
        scanThread->join();
        scanThread.reset();
    }

    const std::lock_guard<std::mutex> lock (devicesLock);
    devices.clear();

    try
    {
        scanThread = std::make_shared<std::thread> ([this]
        {
            Platform::nameCurrentThread ("Sweep");
            sweep();
        });
    }
    catch (const std::exception& e)
    {
        // No thread for the sweep: nothing runs, the next startScan tries again.
        logFailure ("no sweep was started", e.what());
        idle = true;
    }
}

void NetworkDiscovery::sweep()
{
    try
    {
        auto hosts = hostsToProbe (settings.localAddresses());

        for (const auto& named : settings.namedHosts)
            if (std::find (hosts.begin(), hosts.end(), named) == hosts.end())
                hosts.push_back (named);

        ParallelProbes::probeEveryHost (hosts,
                                        // A host that does not answer is simply not listed.
                                        [this] (const juce::String& host) { (void) queryDevice (host); });
    }
    catch (const std::exception& e)
    {
        // A failing address provider ends the sweep with what was found.
        logFailure ("the sweep ended early", e.what());
    }

    idle = true;
}

std::vector<DeviceRecord> NetworkDiscovery::copyDevices() const
{
    const std::lock_guard<std::mutex> lock (devicesLock);
    return devices;
}

Outcome<> NetworkDiscovery::queryDevice (const juce::String& address)
{
    return request (address, DiscoveryProtocol::makeDeviceQuery(), true);
}

Outcome<> NetworkDiscovery::sendIdentify (const juce::String& address, int deviceType)
{
    return request (address, DiscoveryProtocol::makeIdentifyRequest (deviceType), false);
}

Outcome<> NetworkDiscovery::sendRename (const juce::String& address, const juce::String& newName, int deviceType)
{
    return request (address, DiscoveryProtocol::makeRenameRequest (newName, deviceType), true);
}

template <std::size_t size>
Outcome<> NetworkDiscovery::request (const juce::String& address, const std::array<std::uint8_t, size>& message, bool answered)
{
    try
    {
        ProbeConnection link (ioContext, stopping.get_token());

        if (auto connected = link.connect (address, settings.port, settings.connectWaitMs); ! connected)
            return connected;

        if (auto sent = link.send (message.data(), message.size()); ! sent || ! answered)
            return sent;

        DeviceRecord record;

        if (auto received = link.receive (record.bytes.data(), record.bytes.size(), settings.replyWaitMs); ! received)
            return received;

        addOrUpdateDevice (record);
        return {};
    }
    catch (const std::exception& e)
    {
        // No memory for the connection or its reply (a probe runs on a thread of its own, where an
        // exception would end the process).
        return Failure { address + ": " + e.what() };
    }
}

bool NetworkDiscovery::addOrUpdateDevice (const DeviceRecord& record)
{
    const std::lock_guard<std::mutex> lock (devicesLock);

    const auto listed = std::find_if (devices.begin(), devices.end(),
                                      [mac = record.mac()] (const DeviceRecord& r) { return r.mac() == mac; });

    if (listed != devices.end())
    {
        *listed = record;
        return true;
    }

    if (record.deviceType() != DeviceType::rack)
        return true;

    devices.push_back (record);
    return false;
}
