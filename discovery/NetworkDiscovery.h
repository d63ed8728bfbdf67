#pragma once

#include "discovery/DiscoveryProtocol.h"
#include "discovery/SweepAddresses.h"
#include "platform/Outcome.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

// A stop request ends the probes' waits through std::stop_callback, which MinGW's libstdc++ can only
// wait for safely with the system's semaphores (set in CMakeLists.txt).
#if defined (__MINGW32__) && defined (__GLIBCXX__) && ! _GLIBCXX_USE_POSIX_SEMAPHORE
 #error "MinGW builds need _GLIBCXX_USE_POSIX_SEMAPHORE=1"
#endif

// Finds the racks on the local IPv4 networks and carries the identify and rename requests.
//
// A sweep asks its address provider for the local addresses and probes every other host of each one's
// 24-bit network on the discovery port, and then the hosts named directly, all hosts in parallel, one
// thread each: connect, send a DeviceQuery, accept a 123-byte DeviceRecord. Racks that answer are listed
// by MAC address, in the order their first reply arrived; a failed probe lists nothing and reports
// nothing. A probe sleeps until its socket has news: a refused connect or a peer that closes ends it at
// once, a silent host at its wait.
//
// Threads:
//   - the owner's thread (the message thread): construction, startScan, isIdle, copyDevices,
//     destruction;
//   - any one other thread at a time, ended before destruction (the session's device requests):
//     sendIdentify, sendRename (they work as a probe does);
//   - "Discovery": runs the I/O context (connect and read completions) for the object's whole life;
//   - "Sweep": one per sweep, starts the probes and waits for them;
//   - the probe threads: one per probed host, each named after its host's last number ("Probe .12").
class NetworkDiscovery
{
public:
    // Connect wait and reply wait of the product, in milliseconds.
    static constexpr int defaultWaitMs = 2500;

    struct Settings
    {
        // Where to sweep: by default the host's own addresses; --sweep and the tests give their own.
        AddressProvider localAddresses = hostAddressesToSweep;
        std::uint16_t port = DiscoveryProtocol::port;
        // Connect wait and reply wait, in milliseconds. Tests that hold a device's replies for a while
        // give a longer reply wait, so that no probe gives up in the meantime.
        int connectWaitMs = defaultWaitMs;
        int replyWaitMs = defaultWaitMs;
        // Hosts probed as they are, after the sweep's networks: racks known by their address, on a
        // routed network or on loopback, found without sweeping (with no local addresses, a sweep
        // probes only these).
        std::vector<juce::String> namedHosts;
    };

    // Starts the I/O thread and, when startNow is true, the first sweep.
    NetworkDiscovery (bool startNow, Settings settings);
    explicit NetworkDiscovery (bool startNow) : NetworkDiscovery (startNow, Settings()) {}

    // Asks every wait of a running sweep's probes to end and stops the I/O context, then waits for the
    // I/O thread and the sweep to end.
    ~NetworkDiscovery();

    // Starts a sweep unless one runs; returns at once. The list is cleared when the sweep starts. The
    // object is idle from the moment the sweep ends; a call while a sweep runs does nothing.
    void startScan();

    // True while no sweep runs. Any thread.
    bool isIdle() const { return idle; }

    // A copy of the list, taken under devicesLock. Any thread.
    std::vector<DeviceRecord> copyDevices() const;

    // Sends an IdentifyRequest; reads no answer. Blocks for up to one connect wait (2.5 s). Ok when it
    // was sent.
    Outcome<> sendIdentify (const juce::String& address, int deviceType);

    // Sends a RenameRequest (at most 30 name bytes, whole characters) and merges the device's answer into
    // the list. Blocks for up to a connect wait and a reply wait (5 s). Ok when an answer was merged.
    Outcome<> sendRename (const juce::String& address, const juce::String& newName, int deviceType);

    // One probe of one host, as a sweep runs it. Ok when a record was received and merged.
    Outcome<> queryDevice (const juce::String& address);

    // Replaces the listed record with the same MAC in its place (true), else appends a rack's record
    // (false) or drops any other device's (true).
    bool addOrUpdateDevice (const DeviceRecord& record);

private:
    // Connects, sends the message and, when the device answers it, merges the record it answers with.
    template <std::size_t size>
    Outcome<> request (const juce::String& address, const std::array<std::uint8_t, size>& message, bool answered);

    void sweep();

    // False while a sweep runs: set by startScan (owner's thread), set back by the sweep thread at its
    // end; read by any thread.
    std::atomic<bool> idle { true };

    const Settings settings;

    // Requested by the destructor (owner's thread); every probe connection's waits end on it.
    std::stop_source stopping;

    boost::asio::io_context ioContext;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
    std::shared_ptr<std::thread> ioThread;

    // Started, joined and dropped on the owner's thread only.
    std::shared_ptr<std::thread> scanThread;

    // Racks found, in the order their first reply arrived. Guarded by devicesLock (probe threads, the
    // owner's thread); no other lock is taken while it is held.
    std::vector<DeviceRecord> devices;
    mutable std::mutex devicesLock;
};
