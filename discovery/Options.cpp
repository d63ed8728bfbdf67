/*
 * Gives the network panel its fixed size and fills it with one colour.
 */
#include "discovery/Options.h"

Options::Options (RackModel& rackModel)
    : model (rackModel)
{
    setSize (width, height);
}

void Options::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF555555));
}
