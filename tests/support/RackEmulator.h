#pragma once

// Runs build/bin/rack-emulator for a test or benchmark and reads its JSON-lines log. POSIX only, like
// the configurations that run the core tests.

#include <juce_core/juce_core.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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
        // ready (true) or ends (false, with its output in failure).
        bool start (const juce::StringArray& arguments, int timeoutMs = 20000)
        {
            stop();
            logFile.deleteFile();
            output.clear();
            failure.clear();
            logFile = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("rack-emulator", ".log", false);

            juce::StringArray all;
            all.add (binDirectory().getChildFile ("rack-emulator").getFullPathName());
            all.add ("--log");
            all.add (logFile.getFullPathName());
            all.addArray (arguments);

            if (! spawn (all))
                return false;

            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

            while (! output.contains ("ready\n"))
            {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (
                                      deadline - std::chrono::steady_clock::now()).count();

                if (left <= 0 || ! readOutput ((int) left))
                {
                    failure = "rack-emulator did not get ready: " + output;
                    stop();
                    return false;
                }
            }

            return true;
        }

        // Asks the emulator to stop and waits for it; returns its exit status (0 for a clean stop).
        int stop()
        {
            if (pid <= 0)
                return exitStatus;

            ::kill (pid, SIGTERM);
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

            while (::waitpid (pid, &status, WNOHANG) == 0)
            {
                if (std::chrono::steady_clock::now() > deadline)
                {
                    ::kill (pid, SIGKILL);
                    ::waitpid (pid, &status, 0);
                    break;
                }

                if (! readOutput (10))
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }

            while (readOutput (0))
            {
            }

            ::close (outputPipe);
            outputPipe = -1;
            pid = -1;
            exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            return exitStatus;
        }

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

        // The emulator's process id while it runs, else -1.
        pid_t processId() const { return pid; }

        juce::File logFile;
        juce::String output;  // everything the emulator printed (stdout and stderr)
        juce::String failure;

    private:
        bool spawn (const juce::StringArray& arguments)
        {
            int fds[2];
            if (::pipe (fds) != 0)
                return false;

            std::vector<std::string> texts;
            for (auto& a : arguments)
                texts.push_back (a.toStdString());

            std::vector<char*> argv;
            for (auto& t : texts)
                argv.push_back (t.data());
            argv.push_back (nullptr);

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_adddup2 (&actions, fds[1], 1);
            posix_spawn_file_actions_adddup2 (&actions, fds[1], 2);
            posix_spawn_file_actions_addclose (&actions, fds[0]);

            const int result = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy (&actions);
            ::close (fds[1]);

            if (result != 0)
            {
                ::close (fds[0]);
                pid = -1;
                failure = "cannot start " + arguments[0];
                return false;
            }

            outputPipe = fds[0];
            return true;
        }

        // Reads what arrives within the time-out; false when nothing did or the output has ended.
        bool readOutput (int timeoutMs)
        {
            if (outputPipe < 0)
                return false;

            pollfd p { outputPipe, POLLIN, 0 };
            if (::poll (&p, 1, timeoutMs) <= 0)
                return false;

            char buffer[4096];
            const auto n = ::read (outputPipe, buffer, sizeof (buffer));
            if (n <= 0)
                return false;

            output += juce::String::fromUTF8 (buffer, (int) n);
            return true;
        }

        pid_t pid = -1;
        int outputPipe = -1;
        int exitStatus = -1;
    };
}
