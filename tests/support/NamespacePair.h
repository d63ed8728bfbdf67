#pragma once

// Two network namespaces joined by a veth pair, made by a test or benchmark and deleted at its end: the
// application's side (198.18.7.1) and a rack's side (198.18.7.11). Neither has a route out, so nothing
// sent in them leaves the machine. Linux only; where namespaces cannot be made, available() is false
// and failure says why.

#include <juce_core/juce_core.h>

#if JUCE_LINUX
 #include <fcntl.h>
 #include <sched.h>
 #include <unistd.h>
#endif

#include <cstdlib>
#include <string>
#include <thread>

namespace testsupport
{
    class NamespacePair
    {
    public:
        static constexpr const char* applicationAddress = "198.18.7.1";
        static constexpr const char* rackAddress = "198.18.7.11";

        NamespacePair()
        {
           #if JUCE_LINUX
            const auto id = std::to_string (::getpid());
            applicationSide = "tarn-app-" + id;
            rackSide = "tarn-rack-" + id;
            made = run ("ip netns add " + applicationSide + " && ip netns add " + rackSide
                        + " && ip link add tarn-a netns " + applicationSide + " type veth peer name tarn-b netns " + rackSide
                        + " && ip -n " + applicationSide + " addr add " + applicationAddress + "/24 dev tarn-a"
                        + " && ip -n " + rackSide + " addr add " + rackAddress + "/24 dev tarn-b"
                        + " && ip -n " + applicationSide + " link set lo up && ip -n " + applicationSide + " link set tarn-a up"
                        + " && ip -n " + rackSide + " link set lo up && ip -n " + rackSide + " link set tarn-b up");
            if (! made)
                failure = "cannot create network namespaces here (ip netns needs the right to administer networks)";
           #else
            failure = "network namespaces are Linux's";
           #endif
        }

        ~NamespacePair()
        {
            if (made)
                run ("ip netns del " + applicationSide + "; ip netns del " + rackSide);
        }

        bool available() const { return made; }
        std::string failure;

        // The launcher that runs a program on the rack's side.
        juce::StringArray onRackSide() const
        {
            juce::String ip = "ip";
            for (const char* place : { "/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip" })
                if (juce::File (place).existsAsFile())
                    ip = place;

            return { ip, "netns", "exec", juce::String (rackSide) };
        }

        // Moves the calling thread onto the application's side; the threads it starts later are there too.
        bool enterApplicationSide() const
        {
           #if JUCE_LINUX
            const int handle = ::open (("/run/netns/" + applicationSide).c_str(), O_RDONLY | O_CLOEXEC);
            if (handle < 0)
                return false;

            const bool entered = ::setns (handle, CLONE_NEWNET) == 0;
            ::close (handle);
            return entered;
           #else
            return false;
           #endif
        }

        // What make() returns, made on a thread moved onto the application's side, so the threads it
        // starts (a worker, its connection) are there too; empty when the thread could not move.
        template <typename Make>
        auto makeOnApplicationSide (Make make) const
        {
            decltype (make()) result {};
            std::thread ([&] {
                if (enterApplicationSide())
                    result = make();
            }).join();
            return result;
        }

        // The rack goes silent without closing anything, as after a power cut further along the cable:
        // everything it sends back to the application is dropped. False undoes it.
        bool silenceRack (bool silent) const
        {
            return run ("ip -n " + rackSide + " route " + (silent ? "add" : "del") + " blackhole "
                        + applicationAddress + "/32");
        }

        // The rack is cut off, as by a power cut: nothing the application sends reaches it, and nothing
        // it sends comes back, while both links stay up. False undoes it.
        bool cutOffRack (bool cut) const
        {
            const std::string verb = cut ? " route add blackhole " : " route del blackhole ";
            return run ("ip -n " + rackSide + verb + applicationAddress + "/32")
                && run ("ip -n " + applicationSide + verb + rackAddress + "/32");
        }

    private:
        static bool run (const std::string& command) { return std::system ((command + " >/dev/null 2>&1").c_str()) == 0; }

        std::string applicationSide, rackSide;
        bool made = false;
    };
}
