#include "discovery/ParallelProbes.h"

#include "platform/Platform.h"

namespace ParallelProbes
{
    std::thread startSystemThread (std::function<void()> work)
    {
        return std::thread (std::move (work));
    }

    void probeEveryHost (const std::vector<juce::String>& hosts, const Probe& probe, const ThreadStarter& startThread)
    {
        auto pending = hosts;

        while (! pending.empty())
        {
            std::vector<std::thread> started;
            std::vector<juce::String> refused;
            started.reserve (pending.size());   // no reallocation, so a started thread is never dropped

            for (const auto& host : pending)
            {
                try
                {
                    started.push_back (startThread ([&probe, host]
                    {
                        // "Probe .12": the host's last number, which tells the probes of one network apart
                        // within the 15 bytes Linux keeps.
                        Platform::nameCurrentThread ("Probe ." + host.fromLastOccurrenceOf (".", false, false));
                        probe (host);
                    }));
                }
                catch (const std::exception&)
                {
                    // No thread (or no memory for one) now: this host waits for the next round.
                    refused.push_back (host);
                }
            }

            for (auto& thread : started)
                thread.join();

            if (started.empty())
            {
                probe (refused.front());
                refused.erase (refused.begin());
            }

            pending = std::move (refused);
        }
    }
}
