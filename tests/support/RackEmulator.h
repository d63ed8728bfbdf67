#pragma once

// Runs build/bin/rack-emulator for a test or benchmark and reads its JSON-lines log.

#include "support/ChildProgram.h"
#include "support/Waits.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace testsupport
{
    // Seconds since the Unix epoch, comparable with the emulator's log times.
    inline double wallClockSeconds()
    {
        using namespace std::chrono;
        return (double) duration_cast<microseconds> (system_clock::now().time_since_epoch()).count() / 1.0e6;
    }

    // The directory of the built programs: $TARN_BIN_DIR (set by ctest), else the running program's.
    inline juce::File binDirectory()
    {
        if (const char* dir = std::getenv ("TARN_BIN_DIR"); dir != nullptr && *dir != 0)
            return juce::File (dir);

        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    }

    // One line of the emulator's log.
    struct LogLine
    {
        double time = 0;
        juce::String rack;
        int port = 0;
        int connection = 0;
        juce::String direction; // in, out, event
        int length = 0;
        juce::String payload;   // lower-case hex
        juce::String event;
        juce::var all;

        bool isFrame (const char* dir, int portNumber = 51001) const { return direction == dir && port == portNumber; }
    };

    inline std::vector<LogLine> parseLog (const juce::String& text)
    {
        std::vector<LogLine> lines;

        for (const auto& row : juce::StringArray::fromLines (text))
        {
            if (row.isEmpty())
                continue;

            const auto json = juce::JSON::parse (row);
            LogLine line;
            line.time = json["time"];
            line.rack = json["rack"].toString();
            line.port = json["port"];
            line.connection = json["connection"];
            line.direction = json["direction"].toString();
            line.length = json["length"];
            line.payload = json["payload"].toString();
            line.event = json["event"].toString();
            line.all = json;
            lines.push_back (line);
        }

        return lines;
    }

    // Reads the lines appended to the emulator's log since the last call.
    class LogTail
    {
    public:
        explicit LogTail (const juce::File& file) : stream (file.getFullPathName().toStdString()) {}

        std::vector<testsupport::LogLine> newLines()
        {
            std::vector<testsupport::LogLine> lines;
            std::string line;

            while (std::getline (stream, line))
            {
                if (stream.eof())
                {
                    partial += line; // an incomplete last line: keep it for the next call
                    break;
                }

                auto parsed = testsupport::parseLog (juce::String (partial + line));
                partial.clear();
                lines.insert (lines.end(), parsed.begin(), parsed.end());
            }

            stream.clear();
            return lines;
        }

    private:
        std::ifstream stream;
        std::string partial;
    };

    class RackEmulator
    {
    public:
        RackEmulator() = default;
        RackEmulator (const RackEmulator&) = delete;
        ~RackEmulator()
        {
            stop();
            logFile.deleteFile();
        }

        // Starts the emulator with these arguments and its own log file, and waits until it says it is
        // ready (true) or ends (false, with its output in failure). A launcher (such as "ip netns exec
        // NAME") runs it where the launcher puts it.
        bool start (const juce::StringArray& arguments, int timeoutMs = 20000, const juce::StringArray& launcher = {})
        {
            stop();
            logFile.deleteFile();
            output.clear();
            failure.clear();
            // A random name, taken at once: the tests of other processes choose their logs beside it, and
            // two that chose the same free name would write, and delete, each other's log.
            logFile = juce::File::createTempFile ("-rack-emulator.log");
            logFile.create();

            juce::StringArray all (launcher);
            all.add (binDirectory().getChildFile (programName).getFullPathName());
            all.add ("--log");
            all.add (logFile.getFullPathName());
            all.addArray (arguments);

            if (! program.start (all, failure))
                return false;

            // A program that ends before it is ready (a bad command line, a port taken) is waited for,
            // never stopped: its exit status and its whole output are what it gave.
            const bool settled = waitUntil ([&] {
                const bool read = program.readOutput (output, 10);
                return output.contains ("ready\n") || (! read && ! program.isRunning());
            }, std::chrono::milliseconds (timeoutMs));

            if (output.contains ("ready\n"))
                return true;

            if (settled)
                failure = "rack-emulator ended with code " + juce::String (program.waitForEnd (output)) + " before it was ready: " + output;
            else
                failure = "rack-emulator did not get ready: " + output;

            stop();
            return false;
        }

        // Stops the emulator and waits for it; returns its exit status (0 for a clean stop).
        int stop() { return program.stop (output); }

        std::vector<LogLine> log() const { return parseLog (logFile.loadFileAsString()); }

        // The frames of one rack, port and direction, in log order.
        std::vector<LogLine> frames (const juce::String& rack, const char* direction, int port = 51001) const
        {
            std::vector<LogLine> result;
            for (auto& line : log())
                if (line.rack == rack && line.isFrame (direction, port))
                    result.push_back (line);
            return result;
        }

        // The emulator's process id while it runs.
        ProcessId processId() const { return program.processId(); }

        juce::File logFile;
        juce::String output;  // everything the emulator printed (stdout and stderr)
        juce::String failure;

    private:
       #if JUCE_WINDOWS
        static constexpr const char* programName = "rack-emulator.exe";
       #else
        static constexpr const char* programName = "rack-emulator";
       #endif

        ChildProgram program;
    };
}
