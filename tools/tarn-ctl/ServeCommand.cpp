#include "Commands.h"
#include "RackArguments.h"

#include "automation/RackControls.h"
#include "platform/StopSignals.h"

#include <atomic>
#include <iostream>

namespace
{
    const char* const serveHelp = R"(usage: tarn-ctl serve --osc [ADDR:]PORT [--osc-allow CIDR[,CIDR...]] [--sweep ADDR[,ADDR...]] RACK...

Connects to the racks and serves them over OSC (UDP) as the application does, without a window,
until stopped (Ctrl+C, SIGTERM). The racks are numbered 1..8 in the order the application's rack
buttons show them; each is printed with its number. OSC listens on 127.0.0.1 unless ADDR is given;
then only senders in the --osc-allow networks are served, and loopback. See docs/OSC.md for the
addresses.
)";
}

int Commands::serve (juce::StringArray arguments)
{
    if (wantsHelp (arguments))
        return help (serveHelp);

    const auto sweep = takeSweep (arguments);
    const auto osc = OscOptions::fromArguments (arguments);

    if (sweep.error.isNotEmpty() || osc.error.isNotEmpty())
        return fail (badInput, sweep.error.isNotEmpty() ? sweep.error : osc.error);

    if (const auto unknown = unknownOption (arguments); unknown.isNotEmpty())
        return fail (badInput, unknown);

    if (! osc.options.enabled() || arguments.isEmpty())
        return fail (badInput, "serve takes --osc [ADDR:]PORT and at least one RACK (see --help)");

    auto connected = connectRacks (sweep.addresses, arguments);

    if (connected.exitCode != 0)
        return connected.exitCode;

    auto& session = connected.racks->session();

    if (const auto problem = session.startOsc (osc.options); problem.isNotEmpty())
        return fail (unreachable, problem);

    const RackControls controls (session.model());

    for (size_t i = 0; i < connected.rows.size(); ++i)
        std::cout << "rack " << controls.rackOfSlot (connected.slots[i]) << ": " << connected.racks->describe (connected.rows[i]) << "\n";

    std::cout << session.oscStatus() << std::endl;

    // Set by the signal-watching thread, read by this (the message) thread: relaxed, it publishes
    // nothing else. The watching thread never touches the message queue, which ends with main.
    static std::atomic<bool> stopRequested { false };
    StopSignals::watch ([] { stopRequested.store (true, std::memory_order_relaxed); });

    while (! stopRequested.load (std::memory_order_relaxed))
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    return done;
}
