#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <utility>

// Who hears the OSC feedback: each subscription is an address and a port, and lapses a while after its
// last renewal. Bounded, so that no sender can grow it: at most mostPerAddress subscriptions per
// address and mostInAll in all; renewing one replaces it. Kept ordered by address and port, so that a
// subscribe looks up its own entry and counts its address's few (no pass over the whole list).
// Message thread only.
class OscSubscriptions
{
public:
    static constexpr int lapseSeconds = 60;
    static constexpr int mostPerAddress = 16;
    static constexpr int mostInAll = 64;

    // Adds the subscription, or renews it until now + lapseSeconds. An empty text when done, else why
    // it was refused (too many).
    juce::String subscribe (const juce::String& address, int port, juce::Time now);
    void unsubscribe (const juce::String& address, int port);

    // Drops the subscriptions that lapsed before now.
    void dropLapsed (juce::Time now);

    int size() const { return (int) lapses.size(); }
    bool empty() const { return lapses.empty(); }

    // Each subscriber's address and port.
    template <typename Visit>
    void forEach (Visit&& visit) const
    {
        for (const auto& [key, lapse] : lapses)
            visit (key.first, key.second);
    }

private:
    using Key = std::pair<juce::String, int>;
    std::map<Key, juce::Time> lapses;
};
