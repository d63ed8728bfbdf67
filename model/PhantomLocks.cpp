/*
 * Keeps each rack's phantom locks as an 8-bit mask under its MAC address. Only racks with a locked
 * channel are stored, and every real change is counted.
 */
#include "model/PhantomLocks.h"

bool PhantomLocks::isLocked (const juce::String& mac, int channel) const
{
    return juce::isPositiveAndBelow (channel, 8) && (channelsOf (mac) & (1u << channel)) != 0;
}

PhantomLocks::Channels PhantomLocks::channelsOf (const juce::String& mac) const
{
    const auto found = lockedChannels.find (mac);
    return found != lockedChannels.end() ? found->second : 0;
}

void PhantomLocks::setLocked (const juce::String& mac, int channel, bool locked)
{
    // An empty MAC, a channel outside 0..7, or a lock that is already as asked changes nothing and
    // is not counted.
    if (mac.isEmpty() || ! juce::isPositiveAndBelow (channel, 8) || isLocked (mac, channel) == locked)
        return;

    const auto bit = (Channels) (1u << channel);
    const auto channels = (Channels) (locked ? channelsOf (mac) | bit : channelsOf (mac) & ~bit);

    // A mask that falls to zero is erased, so racks() lists only racks with a lock.
    if (channels == 0)
        lockedChannels.erase (mac);
    else
        lockedChannels[mac] = channels;

    ++changes;
}
