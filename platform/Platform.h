#pragma once

#include "platform/Outcome.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The small layer over what differs between operating systems. Platform.cpp holds what is the same
// everywhere; PlatformPosix.cpp (Linux, BSD, macOS) and PlatformWindows.cpp the rest.
namespace Platform
{
    // The folder that holds the settings and label files: the user's application data folder
    // (~/.config on Linux, %APPDATA% on Windows, ~/Library on macOS) + "Tarn/Tarn2260ZARapp".
    juce::File dataFolder();

    // Where earlier versions kept the settings file: the user's application data folder +
    // "Tarn2260ZARapp" (without "Tarn" between them). Only read, to move the file from there.
    juce::File secondDataFolder();

    // Moves source over target in one step: the target keeps its old content or gets all of the new
    // one, never a mixture. There is no copying fallback, so a failed move leaves the target as it was
    // (and the source where it was). Moves fail where the target is a folder, and on Windows also
    // where it is read-only or held open by a program that does not share it for deletion; the reason
    // is the system's.
    Outcome<> moveFileOver (const juce::File& source, const juce::File& target);

    // Names the calling thread for debuggers and system tools. Names longer than the platform allows
    // (15 bytes on Linux, 63 on macOS) are cut, never refused. On Windows the name is set where the
    // system has SetThreadDescription (Windows 10 1607 and later).
    void nameCurrentThread (const juce::String& name);

    // The calling thread's name as the system reports it (empty where it cannot be read).
    juce::String currentThreadName();

    // The host's own IP addresses as text, in the system's order.
    //   Linux, macOS: the addresses of the network interfaces, IPv6 and loopback included (the host
    //                 name there usually resolves to a loopback address only).
    //   Windows:      the IPv4 addresses of the adapters that are up, without loopback, each once.
    // Empty when the system gives nothing.
    std::vector<juce::String> hostAddresses();

    // Makes the process ready to use sockets; safe to call any number of times, from any thread.
    // Windows: starts Winsock (it stays started for the life of the process). POSIX: a write to a
    // socket whose peer has gone fails with an error instead of raising SIGPIPE, which would end the
    // process (Windows raises no such signal). False when sockets cannot be used.
    bool prepareSockets();

    // Makes a socket that is not yet bound refuse to share its address and port with any other socket,
    // so that a second program binding the same port fails instead of splitting the traffic (the
    // framework's datagram sockets allow sharing). POSIX: SO_REUSEADDR off; Windows: SO_REUSEADDR off,
    // SO_EXCLUSIVEADDRUSE on.
    void claimPortExclusively (std::intptr_t socketHandle);

    // A UDP socket that sends to a port where nobody listens keeps receiving. Windows otherwise fails
    // the socket's next receive with WSAECONNRESET (the ICMP "port unreachable" that came back):
    // SIO_UDP_CONNRESET off. POSIX reports no such error on an unconnected socket: nothing to do.
    void ignorePortUnreachable (std::intptr_t socketHandle);

    // What watchPeerLiveness could turn on.
    struct PeerWatch
    {
        bool keepaliveProbes = false;   // a quiet connection is probed, and dropped when probes go unanswered
        bool sendTimeout = false;       // sent data left unacknowledged drops the connection
    };

    // Makes the system drop a connected TCP socket whose peer has gone silent (power cut, cable pulled
    // further along) after about the given number of seconds, instead of the system's default of many
    // minutes; the owner then sees its next read or write fail. Probes start after half the time of
    // silence and fill the other half; sent data may stay unacknowledged for the whole time.
    //   Linux:   SO_KEEPALIVE, TCP_KEEPIDLE, TCP_KEEPINTVL, TCP_KEEPCNT; TCP_USER_TIMEOUT.
    //   macOS:   SO_KEEPALIVE, TCP_KEEPALIVE, TCP_KEEPINTVL, TCP_KEEPCNT; TCP_RXT_CONNDROPTIME.
    //   Windows: SIO_KEEPALIVE_VALS (the system sends ten probes); TCP_MAXRT.
    // Each part is set where the system offers it; the result says which took effect. The socket
    // handle is the system's (a file descriptor, or a SOCKET on Windows); seconds is at least 2.
    PeerWatch watchPeerLiveness (std::intptr_t socketHandle, int seconds);

    // The program's name and its arguments, as bytes meant to be UTF-8 and not yet checked (text from
    // outside: it becomes text only through CommandLine::argumentTexts). POSIX: argv as given.
    // Windows: the process's own UTF-16 command line, split by the system's rules and written as
    // UTF-8, a lone surrogate as its three bytes (which no UTF-8 check accepts); argv there holds the
    // arguments in the system's ANSI code page, which loses every character outside it (a file name
    // with a "ü" on an English system, any Cyrillic one).
    std::vector<std::string> commandLineArguments (int argc, const char* const* argv);

    // Gives a window program started from a console its standard output and error there, so that
    // --help, --version and messages about bad arguments are seen. Windows: a GUI-subsystem program
    // gets no console; where its parent passed no output of its own (a pipe or file), the parent's
    // console is attached. POSIX: nothing to do, the streams are the ones the program was given.
    void useParentConsole();

    // UTF-16 (as Windows gives text) written as UTF-8, pair by pair. A surrogate without its partner
    // is written as if it were a character: three bytes that no UTF-8 check accepts, so the text is
    // refused where it is read instead of being lost or misread.
    std::string utf8OfUtf16 (std::u16string_view text);

    // Where the companion console-control program is installed:
    //   Windows: C:/Program Files (x86)/Tarn/Tarn 5190/app/Tarn 5190.exe
    //   macOS:   /Applications/Tarn 5190.app (an application bundle)
    //   Linux:   /opt/tarn/tarn-5190/bin/tarn-5190 (the usual place of an add-on package's program)
    juce::File consoleControlProgram();

    // Starts the program with no arguments when it is installed there; nothing happens, and false is
    // returned, when it is missing.
    bool startConsoleControlProgram (const juce::File& program = consoleControlProgram());
}
