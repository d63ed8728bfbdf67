#pragma once

// Windows half of ChildProgram.h: CreateProcess with an anonymous pipe, polled with PeekNamedPipe.
// The process itself; ChildProgram.h waits for it.
// A console program cannot be asked to stop by another process without a shared console, so a
// program still running at stop() is ended with TerminateProcess and counts as stopped cleanly (the
// rack emulator writes its log line by line, so nothing of it is lost).

#include "support/Waits.h"

#include <juce_core/juce_core.h>

#include <chrono>

// Winsock first: windows.h alone would bring in the old winsock.h, which Boost.Asio refuses.
#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <winsock2.h>
#include <windows.h>

namespace testsupport
{
    using ProcessId = DWORD;

    class ChildProcess
    {
    public:
        ChildProcess() = default;
        ChildProcess (const ChildProcess&) = delete;

        bool start (const juce::StringArray& arguments, juce::String& failure)
        {
            SECURITY_ATTRIBUTES inheritable {};
            inheritable.nLength = sizeof (inheritable);
            inheritable.bInheritHandle = TRUE;
            HANDLE writeEnd = nullptr;

            if (! CreatePipe (&outputPipe, &writeEnd, &inheritable, 0)
                || ! SetHandleInformation (outputPipe, HANDLE_FLAG_INHERIT, 0))
            {
                failure = "cannot make a pipe";
                closeHandle (writeEnd);
                closeHandle (outputPipe);
                return false;
            }

            STARTUPINFOW startup {};
            startup.cb = sizeof (startup);
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdInput = GetStdHandle (STD_INPUT_HANDLE);
            startup.hStdOutput = writeEnd;
            startup.hStdError = writeEnd;

            auto commandLine = commandLineOf (arguments);
            PROCESS_INFORMATION started {};
            const bool ok = CreateProcessW (nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                            nullptr, nullptr, &startup, &started) != FALSE;
            // The program holds its own copy; with ours closed the pipe ends when the program does.
            closeHandle (writeEnd);

            if (! ok)
            {
                closeHandle (outputPipe);
                failure = "cannot start " + arguments[0] + " (error " + juce::String ((int) GetLastError()) + ")";
                return false;
            }

            CloseHandle (started.hThread);
            process = started.hProcess;
            pid = started.dwProcessId;
            return true;
        }

        bool readOutput (juce::String& output, int timeoutMs)
        {
            if (outputPipe == nullptr)
                return false;

            bool read = false;

            waitUntil ([&] {
                DWORD available = 0;
                if (! PeekNamedPipe (outputPipe, nullptr, 0, nullptr, &available, nullptr))
                    return true;   // the program has ended and everything has been read

                if (available == 0)
                    return false;

                char buffer[4096];
                DWORD n = 0;
                if (ReadFile (outputPipe, buffer, std::min<DWORD> (available, sizeof (buffer)), &n, nullptr) && n > 0)
                {
                    // Text as the C runtime reads it: the program's CR LF line ends become LF.
                    output = (output + juce::String::fromUTF8 (buffer, (int) n)).replace ("\r\n", "\n");
                    read = true;
                }

                return true;
            }, std::chrono::milliseconds (timeoutMs));

            return read;
        }

        bool isRunning() const
        {
            return process != nullptr && WaitForSingleObject (process, 0) == WAIT_TIMEOUT;
        }

        ProcessId processId() const { return pid; }

    protected:
        bool started() const { return process != nullptr; }

        void askToStop()
        {
            if (isRunning())
                TerminateProcess (process, 0);
        }

        void forceStop() {}   // TerminateProcess is all there is

        // Whether it has ended. The end is the process's, not the pipe's: the pipe may close a little
        // before the process object is signalled, and only then is the exit code there.
        bool reapIfEnded() { return WaitForSingleObject (process, 0) != WAIT_TIMEOUT; }

        // The program has ended: the rest of its output, and its exit code.
        int finish (juce::String& output)
        {
            while (readOutput (output, 0))
            {
            }

            DWORD code = 0;
            exitStatus = GetExitCodeProcess (process, &code) ? (int) code : -1;
            closeHandle (process);
            closeHandle (outputPipe);
            pid = 0;
            return exitStatus;
        }

        int exitStatus = -1;

    private:
        static void closeHandle (HANDLE& handle)
        {
            if (handle != nullptr)
                CloseHandle (handle);

            handle = nullptr;
        }

        // One command line from the arguments, quoted so that the C runtime's parser gives them back
        // unchanged: backslashes count only before a quote.
        static std::wstring commandLineOf (const juce::StringArray& arguments)
        {
            std::wstring line;

            for (const auto& argument : arguments)
            {
                if (! line.empty())
                    line += L' ';

                const std::wstring text (argument.toWideCharPointer());

                if (! text.empty() && text.find_first_of (L" \t\"") == std::wstring::npos)
                {
                    line += text;
                    continue;
                }

                line += L'"';
                size_t backslashes = 0;

                for (const auto c : text)
                {
                    if (c == L'\\')
                    {
                        ++backslashes;
                        continue;
                    }

                    // Backslashes before a quote are doubled, and the quote escaped.
                    line.append (c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
                    backslashes = 0;
                    line += c;
                }

                line.append (backslashes * 2, L'\\');   // before the closing quote
                line += L'"';
            }

            return line;
        }

        HANDLE process = nullptr;
        HANDLE outputPipe = nullptr;
        DWORD pid = 0;
    };
}
