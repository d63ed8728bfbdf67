#include "platform/StopSignals.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <csignal>
 #include <fcntl.h>
 #include <unistd.h>

 #include <cerrno>
 #include <mutex>
 #include <thread>

namespace
{
    // The pipe that carries one byte per signal from the handler to the watching thread: writing to a
    // pipe is one of the few things a signal handler may do.
    int signalPipe[2] = { -1, -1 };

    std::mutex handlerLock;                    // guards stopHandler: the caller's thread and the watcher
    std::function<void()> stopHandler;

    extern "C" void onSignal (int)
    {
        const int savedErrno = errno;
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (signalPipe[1], &byte, 1);
        errno = savedErrno;
    }

    void watchPipe()
    {
        for (;;)
        {
            char byte;
            const auto got = ::read (signalPipe[0], &byte, 1);

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
                return;

            std::function<void()> handler;
            {
                const std::lock_guard<std::mutex> lock (handlerLock);
                handler = stopHandler;
            }

            if (handler)
                handler();
        }
    }
}

namespace StopSignals
{
    void watch (std::function<void()> onStopRequested)
    {
        {
            const std::lock_guard<std::mutex> lock (handlerLock);
            stopHandler = std::move (onStopRequested);
        }

        static std::once_flag started;
        std::call_once (started, []
        {
            if (::pipe (signalPipe) != 0)
                return;

            for (int fd : signalPipe)
                ::fcntl (fd, F_SETFD, FD_CLOEXEC);

            // The watcher lives as long as the process: a signal can come at any moment until exit.
            std::thread (watchPipe).detach();

            struct sigaction action {};
            action.sa_handler = onSignal;
            sigemptyset (&action.sa_mask);
            action.sa_flags = SA_RESTART;

            for (int signal : { SIGTERM, SIGINT, SIGHUP })
                ::sigaction (signal, &action, nullptr);
        });
    }
}

#elif JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>

 #include <mutex>

namespace
{
    std::mutex handlerLock;                    // guards stopHandler: the caller's thread and the system's
    std::function<void()> stopHandler;

    // The system calls this on a thread of its own for each console event. Ctrl+C and Ctrl+Break are
    // taken as asked; for a closed console the process ends when this returns, so it waits there and
    // lets the orderly stop end the process instead (the system allows about five seconds). Logoff and
    // shutdown reach services only.
    BOOL WINAPI onConsoleEvent (DWORD event)
    {
        std::function<void()> handler;
        {
            const std::lock_guard<std::mutex> lock (handlerLock);
            handler = stopHandler;
        }

        if (! handler)
            return FALSE;

        handler();

        if (event == CTRL_CLOSE_EVENT)
            Sleep (INFINITE);

        return TRUE;
    }
}

namespace StopSignals
{
    void watch (std::function<void()> onStopRequested)
    {
        {
            const std::lock_guard<std::mutex> lock (handlerLock);
            stopHandler = std::move (onStopRequested);
        }

        static std::once_flag installed;
        std::call_once (installed, [] { SetConsoleCtrlHandler (onConsoleEvent, TRUE); });
    }
}

#else

namespace StopSignals
{
    void watch (std::function<void()>) {}
}

#endif
