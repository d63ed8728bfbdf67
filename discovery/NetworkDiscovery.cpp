#include "discovery/NetworkDiscovery.h"

#include "comms/BoostSocketTCP.h"
#include "discovery/ParallelProbes.h"
#include "platform/Platform.h"

#include <algorithm>

namespace
{
    const char* const transportName = "Tarn Discovery";

    template <std::size_t size>
    void send (oComms::BoostSocketTCP& link, const std::array<std::uint8_t, size>& message)
    {
        link.write (message.data(), (std::int32_t) size);
    }

    DeviceRecord receiveRecord (oComms::BoostSocketTCP& link, int waitMs)
    {
        DeviceRecord record;
        link.readTimed (record.bytes.data(), DeviceRecord::size, waitMs);
        return record;
    }
}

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
    catch (const std::exception&)
    {
        // No thread for the sweep: nothing runs, the next startScan tries again.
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
                                        [this] (const juce::String& host) { queryDevice (host); });
    }
    catch (const std::exception&)
    {
        // A failing address provider ends the sweep with what was found.
    }

    idle = true;
}

std::vector<DeviceRecord> NetworkDiscovery::copyDevices() const
{
    const std::lock_guard<std::mutex> lock (devicesLock);
    return devices;
}

bool NetworkDiscovery::connect (oComms::BoostSocketTCP& link, const juce::String& address)
{
    link.open (settings.port, address.toStdString());
    return link.waitForConnection (settings.connectWaitMs);
}

bool NetworkDiscovery::queryDevice (const juce::String& address)
{
    try
    {
        oComms::BoostSocketTCP link (ioContext, transportName, stopping.get_token());

        if (! connect (link, address))
            return false;

        send (link, DiscoveryProtocol::makeDeviceQuery());
        addOrUpdateDevice (receiveRecord (link, settings.replyWaitMs));
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool NetworkDiscovery::sendIdentify (const juce::String& address, int deviceType)
{
    try
    {
        oComms::BoostSocketTCP link (ioContext, transportName, stopping.get_token());

        if (! connect (link, address))
            return false;

        send (link, DiscoveryProtocol::makeIdentifyRequest (deviceType));
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool NetworkDiscovery::sendRename (const juce::String& address, const juce::String& newName, int deviceType)
{
    try
    {
        oComms::BoostSocketTCP link (ioContext, transportName, stopping.get_token());

        if (! connect (link, address))
            return false;

        send (link, DiscoveryProtocol::makeRenameRequest (newName, deviceType));
        addOrUpdateDevice (receiveRecord (link, settings.replyWaitMs));
        return true;
    }
    catch (const std::exception&)
    {
        return false;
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
