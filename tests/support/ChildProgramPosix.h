#pragma once

// POSIX half of ChildProgram.h: posix_spawn with a pipe (stdin from /dev/null); stopped with SIGTERM, then SIGKILL.
// The process itself; ChildProgram.h waits for it.

#include <juce_core/juce_core.h>

#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport
{
    using ProcessId = pid_t;

    class ChildProcess
    {
    public:
        ChildProcess() = default;
        ChildProcess (const ChildProcess&) = delete;

        bool start (const juce::StringArray& arguments, juce::String& failure)
        {
            int fds[2];
            if (::pipe (fds) != 0)
            {
                failure = "cannot make a pipe";
                return false;
            }

            std::vector<std::string> texts;
            for (auto& a : arguments)
                texts.push_back (a.toStdString());

            std::vector<char*> argv;
            for (auto& t : texts)
                argv.push_back (t.data());
            argv.push_back (nullptr);

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            // No child reads a terminal: a program that would ask a question sees none to ask on.
            posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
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

        bool readOutput (juce::String& output, int timeoutMs)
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

        bool isRunning() const
        {
            // Asked without reaping it, so that its exit status is still there for stop or waitForEnd.
            siginfo_t info {};
            return pid > 0 && ::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
        }

        ProcessId processId() const { return pid; }

    protected:
        bool started() const { return pid > 0; }
        void askToStop() { ::kill (pid, SIGTERM); }

        void forceStop()
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &waitStatus, 0);
        }

        // Whether it has ended; its status is taken (the process reaped) when it has.
        bool reapIfEnded() { return ::waitpid (pid, &waitStatus, WNOHANG) != 0; }

        // The program has ended: the rest of its output, and its exit status.
        int finish (juce::String& output)
        {
            while (readOutput (output, 0))
            {
            }

            ::close (outputPipe);
            outputPipe = -1;
            pid = -1;
            exitStatus = WIFEXITED (waitStatus) ? WEXITSTATUS (waitStatus) : 128 + WTERMSIG (waitStatus);
            return exitStatus;
        }

        int exitStatus = -1;

    private:
        pid_t pid = -1;
        int outputPipe = -1;
        int waitStatus = 0;
    };
}
