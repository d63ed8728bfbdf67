/*
 * Counts failed pairings for each address in a map of time queues. Entries older than a minute are
 * dropped before each check and each record, so mayTry and recordFailure only ever see the last
 * minute.
 */
#include "web/PairingLimiter.h"

namespace
{
    constexpr auto window = std::chrono::minutes (1);
}

bool PairingLimiter::mayTry (const std::string& address, Clock::time_point now)
{
    forgetOlderThanAMinute (now);

    const auto found = failures.find (address);

    if (found == failures.end())
        return failures.size() < addressLimit;

    return (int) found->second.size() < failuresPerMinute;
}

void PairingLimiter::recordFailure (const std::string& address, Clock::time_point now)
{
    forgetOlderThanAMinute (now);

    // A full table still counts failures for addresses it already holds, but it adds no new
    // address.
    if (failures.size() < addressLimit || failures.count (address) != 0)
        failures[address].push_back (now);
}

void PairingLimiter::forgetOlderThanAMinute (Clock::time_point now)
{
    for (auto entry = failures.begin(); entry != failures.end();)
    {
        auto& times = entry->second;

        while (! times.empty() && now - times.front() >= window)
            times.pop_front();

        entry = times.empty() ? failures.erase (entry) : std::next (entry);
    }
}
