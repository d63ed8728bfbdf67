#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <thread>
#include <vector>

// Runs one probe per host, each on a thread of its own named after its host, all started before any is
// joined, so that a whole network costs about the time of its slowest host. Returns when every host has
// been probed once.
//
// A host whose thread the platform refuses is probed later in the same sweep: once the threads that did
// start have been joined, the refused hosts get threads again; when not a single thread can be had, the
// calling thread probes one refused host itself before trying again, so the sweep always ends.
namespace ParallelProbes
{
    using Probe = std::function<void (const juce::String& host)>;

    // Starts work on a new thread; throws (std::system_error) when the platform refuses one.
    using ThreadStarter = std::function<std::thread (std::function<void()> work)>;

    std::thread startSystemThread (std::function<void()> work);

    void probeEveryHost (const std::vector<juce::String>& hosts, const Probe& probe,
                         const ThreadStarter& startThread = startSystemThread);
}
