/*
 * Gives a parameter's display name, with a channel kind's '#' replaced by its channel number.
 */
#include "model/ParameterTable.h"

namespace ParameterTable
{
    juce::String displayNameOf (int parameter)
    {
        const auto* row = rowOf (parameter);

        if (row == nullptr)
            return {};

        const juce::String name (row->displayName);
        // Index 18: 18 % 8 + 1 = 3, so "Di Gain Ch3".
        return parameter < Param::channelParameterCount
                   ? name.replace ("#", juce::String (parameter % channelCount + 1))
                   : name;
    }
}
