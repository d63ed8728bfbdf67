#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>

// The channels marked "no phantom" (a ribbon, a dynamic microphone with a transformer, a line source),
// kept per rack by MAC address so that a lock follows its rack into whichever slot it comes up in.
// A locked channel refuses phantom power from every source (see ControlRules). Message thread only.
class PhantomLocks
{
public:
    // Bit c set: channel c (0..7) is locked.
    using Channels = std::uint8_t;

    bool isLocked (const juce::String& mac, int channel) const;
    Channels channelsOf (const juce::String& mac) const;

    void setLocked (const juce::String& mac, int channel, bool locked);

    // Every rack with at least one locked channel.
    const std::map<juce::String, Channels>& racks() const { return lockedChannels; }

    // Counts the changes, so that their file is written only after one.
    std::uint32_t changeCount() const { return changes; }

private:
    std::map<juce::String, Channels> lockedChannels;
    std::uint32_t changes = 0;
};
