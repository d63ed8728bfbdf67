/*
 * POSIX versions of the Platform functions: a file replaced by rename, the current thread named
 * within the system's length limit, the host's addresses listed, arguments copied from argv,
 * SIGPIPE ignored for socket writes, and socket options set for exclusive port use and for
 * noticing a dead peer. watchPeerLiveness splits its seconds between keepalive idle time and
 * probes, plus a send timeout where the system offers one.
 */
#include "platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>

// Linux, BSD and macOS.
namespace Platform
{
    Outcome<> moveFileOver (const juce::File& source, const juce::File& target)
    {
        // On POSIX, rename swaps in the target's entry in one step; errno's text becomes the
        // failure.
        if (std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
            return Failure { std::strerror (errno) };

        return {};
    }

#if JUCE_MAC
    static constexpr size_t threadNameLimit = 63;   // MAXTHREADNAMESIZE less the terminator
#else
    static constexpr size_t threadNameLimit = 15;   // pthread names hold 16 bytes with the terminator
#endif

    // Cut on a character boundary.
    static juce::String cutToThreadNameLimit (const juce::String& name)
    {
        auto cut = name;

        // Drops whole characters until the UTF-8 bytes fit: a 17-byte name on Linux loses
        // characters until at most 15 bytes remain.
        while (cut.getNumBytesAsUTF8() > threadNameLimit)
            cut = cut.dropLastCharacters (1);

        return cut;
    }

    void nameCurrentThread (const juce::String& name)
    {
       #if JUCE_MAC
        pthread_setname_np (cutToThreadNameLimit (name).toRawUTF8());
       #else
        pthread_setname_np (pthread_self(), cutToThreadNameLimit (name).toRawUTF8());
       #endif
    }

    juce::String currentThreadName()
    {
        // 64 bytes hold the macOS limit of 63 plus the terminator; a failed call gives an empty
        // name.
        char buffer[64] = {};
        if (pthread_getname_np (pthread_self(), buffer, sizeof (buffer)) != 0)
            return {};
        return juce::String::fromUTF8 (buffer);
    }

    std::vector<juce::String> hostAddresses()
    {
        // The framework walks getifaddrs() here, one entry per distinct address.
        std::vector<juce::String> texts;

        for (const auto& address : juce::IPAddress::getAllAddresses (true))
            texts.push_back (address.toString());

        return texts;
    }

    std::vector<std::string> commandLineArguments (int argc, const char* const* argv)
    {
        return { argv, argv + argc };
    }

    void useParentConsole() {}

    bool prepareSockets()
    {
        // A write to a socket whose peer has gone then fails with EPIPE instead of ending the
        // process.
        std::signal (SIGPIPE, SIG_IGN);
        return true;
    }

    static bool setOption (int socket, int level, int option, int value)
    {
        return setsockopt (socket, level, option, &value, sizeof (value)) == 0;
    }

#if defined (TCP_KEEPIDLE)
    static constexpr int keepaliveIdleOption = TCP_KEEPIDLE;
#else
    static constexpr int keepaliveIdleOption = TCP_KEEPALIVE;   // macOS's name for it
#endif

    void claimPortExclusively (std::intptr_t socketHandle)
    {
        const int off = 0;
        setsockopt ((int) socketHandle, SOL_SOCKET, SO_REUSEADDR, &off, sizeof (off));
    }

    void ignorePortUnreachable (std::intptr_t)
    {
    }

    PeerWatch watchPeerLiveness (std::intptr_t socketHandle, int seconds)
    {
        jassert (seconds >= 2);
        const auto socket = static_cast<int> (socketHandle);
        // idle + probes × interval comes to about seconds: 10 gives idle 5, 5 probes 1 s apart; 3
        // gives idle 1, 2 probes 1 s apart.
        const int idle = std::max (1, seconds / 2);
        const int rest = std::max (1, seconds - idle);
        const int probes = std::min (5, rest);
        const int interval = rest / probes;

        PeerWatch watch;
        // The && stops at the first option refused, so keepaliveProbes is true only when all four
        // took.
        watch.keepaliveProbes = setOption (socket, SOL_SOCKET, SO_KEEPALIVE, 1)
                             && setOption (socket, IPPROTO_TCP, keepaliveIdleOption, idle)
                             && setOption (socket, IPPROTO_TCP, TCP_KEEPINTVL, interval)
                             && setOption (socket, IPPROTO_TCP, TCP_KEEPCNT, probes);
       #if defined (TCP_USER_TIMEOUT)
        // TCP_USER_TIMEOUT takes milliseconds, TCP_RXT_CONNDROPTIME seconds; with neither,
        // sendTimeout keeps PeerWatch's default.
        watch.sendTimeout = setOption (socket, IPPROTO_TCP, TCP_USER_TIMEOUT, seconds * 1000);
       #elif defined (TCP_RXT_CONNDROPTIME)
        watch.sendTimeout = setOption (socket, IPPROTO_TCP, TCP_RXT_CONNDROPTIME, seconds);
       #endif
        return watch;
    }
}
