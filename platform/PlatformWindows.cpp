#include "platform/Platform.h"

// Winsock before windows.h, which would otherwise bring in the old winsock.h.
#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>
#include <mswsock.h>
#include <iphlpapi.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>

namespace Platform
{
    Outcome<> moveFileOver (const juce::File& source, const juce::File& target)
    {
        // A rename within the volume, as on POSIX: the target's entry is swapped in one step. Without
        // MOVEFILE_COPY_ALLOWED there is no copying fallback; the write-through flag returns only once
        // the move has reached the disk.
        if (MoveFileExW (source.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
            return Failure { "Windows error " + juce::String ((juce::int64) GetLastError()) };

        return {};
    }

    // SetThreadDescription and GetThreadDescription came with Windows 10 1607; they are looked up at
    // run time so that the program still starts on older systems.
    template <typename Function>
    static Function kernelFunction (const char* name)
    {
        const auto address = GetProcAddress (GetModuleHandleW (L"kernel32.dll"), name);
        return reinterpret_cast<Function> (reinterpret_cast<void*> (address));
    }

    void nameCurrentThread (const juce::String& name)
    {
        using SetThreadDescriptionFunction = HRESULT (WINAPI*) (HANDLE, PCWSTR);
        static const auto setDescription = kernelFunction<SetThreadDescriptionFunction> ("SetThreadDescription");

        if (setDescription != nullptr)
            setDescription (GetCurrentThread(), name.toWideCharPointer());
    }

    juce::String currentThreadName()
    {
        using GetThreadDescriptionFunction = HRESULT (WINAPI*) (HANDLE, PWSTR*);
        static const auto getDescription = kernelFunction<GetThreadDescriptionFunction> ("GetThreadDescription");

        PWSTR description = nullptr;
        if (getDescription == nullptr || FAILED (getDescription (GetCurrentThread(), &description)))
            return {};

        const juce::String name (description);
        LocalFree (description);
        return name;
    }

    std::vector<juce::String> hostAddresses()
    {
        constexpr ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
        ULONG size = 16 * 1024;
        juce::HeapBlock<char> buffer;
        ULONG result = ERROR_BUFFER_OVERFLOW;

        // The list can grow between asking for its size and reading it; a few attempts settle that.
        for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt)
        {
            buffer.malloc (size);
            result = GetAdaptersAddresses (AF_INET, flags, nullptr,
                                           reinterpret_cast<IP_ADAPTER_ADDRESSES*> (buffer.get()), &size);
        }

        std::vector<juce::String> texts;

        if (result != NO_ERROR)
            return texts;

        for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*> (buffer.get()); adapter != nullptr;
             adapter = adapter->Next)
        {
            if (adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK || adapter->OperStatus != IfOperStatusUp)
                continue;

            for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr; unicast = unicast->Next)
            {
                const auto* socketAddress = unicast->Address.lpSockaddr;
                if (socketAddress == nullptr || socketAddress->sa_family != AF_INET)
                    continue;

                const auto& ipv4 = reinterpret_cast<const sockaddr_in*> (socketAddress)->sin_addr;
                const juce::IPAddress address (reinterpret_cast<const juce::uint8*> (&ipv4));

                if (address.address[0] == 127)
                    continue;

                const auto text = address.toString();
                if (std::find (texts.begin(), texts.end(), text) == texts.end())
                    texts.push_back (text);
            }
        }

        return texts;
    }

    std::vector<std::string> commandLineArguments (int, const char* const*)
    {
        std::vector<std::string> arguments;
        int count = 0;
        auto** const words = CommandLineToArgvW (GetCommandLineW(), &count);

        if (words == nullptr)
            return arguments;

        for (int i = 0; i < count; ++i)
            arguments.push_back (utf8OfUtf16 (reinterpret_cast<const char16_t*> (words[i])));

        LocalFree (words);
        return arguments;
    }

    void useParentConsole()
    {
        // A handle the parent passed (redirected output) stays; only missing ones go to the console.
        const auto missing = [] (DWORD stream)
        {
            const auto handle = GetStdHandle (stream);
            return handle == nullptr || handle == INVALID_HANDLE_VALUE;
        };

        const bool output = missing (STD_OUTPUT_HANDLE), error = missing (STD_ERROR_HANDLE);

        if ((! output && ! error) || ! AttachConsole (ATTACH_PARENT_PROCESS))
            return;

        if (output)
            std::freopen ("CONOUT$", "w", stdout);

        if (error)
            std::freopen ("CONOUT$", "w", stderr);
    }

    bool prepareSockets()
    {
        // Winsock counts its start-ups; this one is never undone. A write to a socket whose peer has
        // gone fails with WSAECONNRESET or WSAECONNABORTED; there is no signal to turn off.
        static const bool started = []
        {
            WSADATA data {};
            return WSAStartup (MAKEWORD (2, 2), &data) == 0;
        }();

        return started;
    }

    // TCP_MAXRT from the Windows SDK's ws2ipdef.h (MinGW's headers lack it): seconds that sent data
    // may go unacknowledged before the connection is dropped (Windows Vista and later).
    static constexpr int maximumRetransmissionTimeOption = 5;

    void claimPortExclusively (std::intptr_t socketHandle)
    {
        // The two options exclude each other: sharing goes off first.
        const auto socket = static_cast<SOCKET> (socketHandle);
        const BOOL off = FALSE, on = TRUE;
        setsockopt (socket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*> (&off), sizeof (off));
        setsockopt (socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*> (&on), sizeof (on));
    }

    void ignorePortUnreachable (std::intptr_t socketHandle)
    {
        BOOL report = FALSE;
        DWORD returned = 0;
        WSAIoctl (static_cast<SOCKET> (socketHandle), SIO_UDP_CONNRESET, &report, sizeof (report), nullptr, 0, &returned, nullptr, nullptr);
    }

    PeerWatch watchPeerLiveness (std::intptr_t socketHandle, int seconds)
    {
        jassert (seconds >= 2);
        const auto socket = static_cast<SOCKET> (socketHandle);
        PeerWatch watch;

        // Windows sends ten probes (a fixed count since Vista) after the idle time.
        constexpr ULONG probes = 10;
        const BOOL on = TRUE;
        tcp_keepalive keepalive {};
        keepalive.onoff = 1;
        keepalive.keepalivetime = (ULONG) seconds * 1000 / 2;
        keepalive.keepaliveinterval = ((ULONG) seconds * 1000 - keepalive.keepalivetime) / probes;
        DWORD returned = 0;

        watch.keepaliveProbes = setsockopt (socket, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*> (&on), sizeof (on)) == 0
                             && WSAIoctl (socket, SIO_KEEPALIVE_VALS, &keepalive, sizeof (keepalive),
                                          nullptr, 0, &returned, nullptr, nullptr) == 0;

        const DWORD maximumRetransmissionTime = (DWORD) seconds;
        watch.sendTimeout = setsockopt (socket, IPPROTO_TCP, maximumRetransmissionTimeOption,
                                        reinterpret_cast<const char*> (&maximumRetransmissionTime),
                                        sizeof (maximumRetransmissionTime)) == 0;
        return watch;
    }
}
