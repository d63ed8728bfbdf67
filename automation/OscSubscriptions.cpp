/*
 * Keeps subscriptions in a map ordered by address and then port, each with its lapse time.
 * subscribe renews or adds within the caps, unsubscribe removes one, and dropLapsed clears the
 * expired.
 */
#include "automation/OscSubscriptions.h"

juce::String OscSubscriptions::subscribe (const juce::String& address, int port, juce::Time now)
{
    const auto lapse = now + juce::RelativeTime::seconds (lapseSeconds);

    // A renewal succeeds even at the caps, since it adds no entry.
    if (const auto held = lapses.find ({ address, port }); held != lapses.end())
    {
        held->second = lapse;
        return {};
    }

    int ofAddress = 0;

    // Starting at port 0 reaches the address's first entry, and the walk stops where the next
    // address begins.
    for (auto it = lapses.lower_bound ({ address, 0 }); it != lapses.end() && it->first.first == address; ++it)
        ++ofAddress;

    if (ofAddress >= mostPerAddress)
        return "too many subscriptions from " + address + " (at most " + juce::String (mostPerAddress) + ")";

    if (size() >= mostInAll)
        return "too many subscriptions (at most " + juce::String (mostInAll) + ")";

    lapses.emplace (Key { address, port }, lapse);
    return {};
}

void OscSubscriptions::unsubscribe (const juce::String& address, int port)
{
    lapses.erase ({ address, port });
}

void OscSubscriptions::dropLapsed (juce::Time now)
{
    // An entry that lapses exactly at now is kept until the next call.
    std::erase_if (lapses, [now] (const auto& entry) { return entry.second < now; });
}
