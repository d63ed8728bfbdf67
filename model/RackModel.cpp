#include "model/RackModel.h"

#include <array>

void RackModel::reset()
{
    // The start texts are built once; a reset only shares them.
    static const auto startLabels = [] {
        std::array<juce::String, channelCount> labels;
        for (int c = 0; c < channelCount; ++c)
            labels[(size_t) c] = "Channel " + juce::String (c + 1);
        return labels;
    }();
    static const juce::String startNotes ("Notes/Comments");

    for (auto& channel : holdConsumed)
        channel = 0;

    for (auto& rack : signalLeds)
        for (auto& led : rack)
            led = 0;

    for (int r = 0; r < rackIndexCount; ++r)
    {
        if (r < rackSlotCount)
            savedMacAddress[r] = {};

        auto& record = racks[r];

        for (auto& v : record.values)
            v = 0;

        record.deviceName = {};
        record.address = juce::String();
        record.macAddress = {};

        for (int c = 0; c < channelCount; ++c)
        {
            record.channelLabel[c] = r == noRack ? juce::String() : startLabels[(size_t) c];
            record.channelNotes[c] = r == noRack ? juce::String() : startNotes;
        }

        reconnectRequest[r] = 0;
        infoRequest[r] = 0;
        justConnected[r] = 0;
        globalsPushRequest[r] = 0;
        discoveryIndex[r] = -1;
        slotOfEntry[r] = -1;
        entryOfButton[r] = -1;
    }

    for (auto& rack : changeFlags)
        for (auto& flag : rack)
            flag = 0;

    channelPanelRefresh = 1;
    selectedRack = noRack;
    rackCount = 0;
    actionRequest = 0;
}

int RackModel::flagSlotOf (int parameter)
{
    if (parameter >= 0 && parameter < Param::channelParameterCount)
        return parameter % channelCount;

    if (parameter >= Param::channelParameterCount && parameter < Param::spare)
        return rackWideFlag;

    return 0;
}

void RackModel::writeChange (int parameter, int value, int rack)
{
    // The flag before the value keeps a report that is being applied from overwriting the new value;
    // the flag after it makes the worker send the value even if it took the change in between.
    markChanged (parameter, rack);
    racks[rack].values[parameter] = value;
    markChanged (parameter, rack);
}

void RackModel::toggleValue (int parameter, int rack)
{
    if (! rackSelected())
        return;

    writeChange (parameter, racks[rack].values[parameter] <= 0 ? 1 : 0, rack);
}

void RackModel::cycleValue (int parameter, int count, int rack)
{
    if (! rackSelected())
        return;

    const int next = racks[rack].values[parameter] + 1;
    writeChange (parameter, next >= count ? 0 : next, rack);
}

void RackModel::setValue (int parameter, int value, int rack)
{
    if (! rackSelected())
        return;

    writeChange (parameter, value, rack);
}

int RackModel::valueOf (int parameter) const
{
    if (parameter < 0 || parameter >= Param::valueCount)
        return 0;

    return racks[selectedRack].values[parameter];
}
