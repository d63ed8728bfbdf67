#pragma once

#include "support/RackEmulator.h"
#include "support/Waits.h"

#include <functional>
#include <vector>

// The rack emulators of a load run. Each one started here is known to the run's watchdog, which stops
// it if the run overstays its time.
class Emulator
{
public:
    Emulator() = default;
    ~Emulator() { stop(); }

    // Starts build/bin/rack-emulator with these arguments (and its own log); false with a message on
    // stderr when it does not get ready.
    bool start (const juce::StringArray& arguments);
    int stop();

    std::vector<testsupport::LogLine> log() const { return process.log(); }

    // Kills every emulator still running (the watchdog's last act). Any thread.
    static void killAll();

private:
    testsupport::RackEmulator process;
};

// Seconds since the Unix epoch, as the emulator's log times are.
double wallSeconds();

// Addresses of the racks of a load run: 127.0.0.131 .. 127.0.0.138, slot k on 131 + k.
juce::String rackAddress (int slot);

// Sum of a numeric field over the log's events of one name.
double sumOfEvents (const std::vector<testsupport::LogLine>& log, const juce::String& event, const char* field);
