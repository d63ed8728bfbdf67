/*
 * Starts and stops rack emulator processes and keeps the pid of each one that started in a
 * mutex-guarded set. killAll can then SIGKILL whatever is still registered from any thread, while
 * stop unregisters a process before stopping it. The helpers below give the run's rack addresses
 * and sum a numeric field over the emulator's log.
 */
#include "Emulators.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace
{
    std::mutex registryLock;
    std::set<pid_t> running;
}

bool Emulator::start (const juce::StringArray& arguments)
{
    // Starting an emulator that is already running stops the old process first.
    stop();

    if (! process.start (arguments))
    {
        std::fprintf (stderr, "rack-emulator %s: %s\n", arguments.joinIntoString (" ").toRawUTF8(),
                      process.failure.toRawUTF8());
        return false;
    }

    // Only a process that started is registered.
    const std::lock_guard<std::mutex> lock (registryLock);
    running.insert (process.processId());
    return true;
}

int Emulator::stop()
{
    {
        const std::lock_guard<std::mutex> lock (registryLock);
        // The lock is released before process.stop so that killAll is not held up while it waits.
        running.erase (process.processId());
    }

    return process.stop();
}

void Emulator::killAll()
{
    const std::lock_guard<std::mutex> lock (registryLock);

    for (const auto pid : running)
        ::kill (pid, SIGKILL);

    // Clearing the set leaves later stop calls nothing to erase.
    running.clear();
}

double wallSeconds()
{
    return testsupport::wallClockSeconds();
}

juce::String rackAddress (int slot)
{
    return "127.0.0." + juce::String (131 + slot);
}

double sumOfEvents (const std::vector<testsupport::LogLine>& log, const juce::String& event, const char* field)
{
    double sum = 0;

    for (const auto& line : log)
        if (line.event == event)
            sum += (double) line.all[field];

    return sum;
}
