/*
 * Runs the serve command: it reads the options, needs --osc or --web and at least one rack,
 * connects the racks, starts the OSC and web servers on the racks' session, prints each rack's
 * button number, the OSC status and the pairing links, then pumps the JUCE message loop until a
 * stop signal arrives. Every failure returns early with an exit code, and all output is flushed
 * before the loop starts.
 */
#include "Commands.h"
#include "RackArguments.h"

#include "automation/RackControls.h"
#include "platform/StopSignals.h"
#include "web/QrCode.h"

#include <atomic>
#include <iostream>

namespace
{
    const char* const serveHelp = R"(usage: tarn-ctl serve [--osc [ADDR:]PORT [--osc-allow CIDR[,CIDR...]]] [--web [ADDR:]PORT] [--sweep ADDR[,ADDR...]] RACK...

Connects to the racks and serves them over OSC (UDP), to browsers (HTTP), or both, as the application
does, without a window, until stopped (Ctrl+C, SIGTERM). The racks are numbered 1..8 in the order the
application's rack buttons show them; each is printed with its number. OSC listens on 127.0.0.1
unless ADDR is given; then only senders in the --osc-allow networks are served, and loopback. See
docs/OSC.md for the addresses. The browser remote likewise listens on 127.0.0.1 unless ADDR is given;
once it listens, its pairing links (full control, and view only) are printed, the first also as a QR
code for a phone's camera. The links hold secrets made for this run.
)";
}

int Commands::serve (juce::StringArray arguments)
{
    const auto options = readOptions (arguments, { "--sweep", "--osc", "--osc-allow", "--web" });

    if (options.help)
        return help (serveHelp);

    if (options.error.isNotEmpty())
        return fail (badInput, options.error);

    const auto& osc = options.osc;
    const auto& web = options.web;

    // Checked after help and option errors, so --help still answers when a stray option is given.
    if (const auto unknown = unknownOption (arguments); unknown.isNotEmpty())
        return fail (badInput, unknown);

    // Asking for neither server, or leaving no rack in the arguments, is bad input.
    if ((! osc.enabled() && ! web.enabled()) || arguments.isEmpty())
        return fail (badInput, "serve takes --osc [ADDR:]PORT, --web [ADDR:]PORT or both, and at least one RACK (see --help)");

    auto connected = connectRacks (options.sweep, arguments);

    // A failed connection has already chosen its exit code, and it is passed on unchanged.
    if (connected.exitCode != 0)
        return connected.exitCode;

    auto& session = connected.racks->session();

    // OSC starts before the web remote; an empty problem string means the server started, and
    // anything else ends the run as unreachable.
    if (osc.enabled())
        if (const auto problem = session.startOsc (osc); problem.isNotEmpty())
            return fail (unreachable, problem);

    if (web.enabled())
        if (const auto problem = session.startWeb (web); problem.isNotEmpty())
            return fail (unreachable, problem);

    const RackControls controls (session.model());

    // rows and slots run in parallel: entry i of each belongs to the same connected rack.
    for (size_t i = 0; i < connected.rows.size(); ++i)
        std::cout << "rack " << controls.rackOfSlot (connected.slots[i]) << ": " << connected.racks->describe (connected.rows[i]) << "\n";

    if (osc.enabled())
        std::cout << session.oscStatus() << "\n";

    if (const auto* remote = session.web())
        std::cout << "Browser remote: " << remote->web().controlLink() << "\n"
                  << "View only: " << remote->web().viewLink() << "\n"
                  << QrCode::terminalText (remote->web().controlLink());

    std::cout << std::flush;

    // Set by the signal-watching thread, read by this (the message) thread: relaxed, it publishes
    // nothing else. The watching thread never touches the message queue, which ends with main.
    static std::atomic<bool> stopRequested { false };
    StopSignals::watch ([] { stopRequested.store (true, std::memory_order_relaxed); });

    // The loop runs in 50 ms slices, so the flag is looked at least that often and a stop returns
    // done soon after the signal.
    while (! stopRequested.load (std::memory_order_relaxed))
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    return done;
}
