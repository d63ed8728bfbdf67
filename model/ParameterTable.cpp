#include "model/ParameterTable.h"

#include <bit>
#include <cstdint>

namespace
{
    struct ChannelGroup
    {
        const char* identifier;
        const char* namePrefix;
        const char* nameSuffix;
        float steps;
    };

    // Ten kinds of channel control, eight rows each; channel c's strings end in c + 1.
    constexpr ChannelGroup channelGroups[] = {
        { "MicGain", "Mic Gain Ch", "", 51.0f },
        { "LineGain", "Line Gain Ch", "", 41.0f },
        { "DiGain", "Di Gain Ch", "", 31.0f },
        { "Phantom", "48v Phantom Ch", "", 512.0f },
        { "Pad", "Pad Ch", "", 512.0f },
        { "LowZ", "Low Z Ch", "", 512.0f },
        { "Phz", "Phase Ch", " ", 512.0f },
        { "IP", "Input Select Ch", "", 512.0f },
        { "Fnt", "Front Ch", "", 512.0f },
        { "Flt", "Filter Ch", "", 512.0f },
    };

    struct RackWideRow
    {
        const char* identifier;
        const char* name;
        float steps;
    };

    constexpr RackWideRow rackWideRows[] = {
        { "SampleRt", "Sample Rate", 512.0f },
        { "Mono", "Mono", 512.0f },
        { "Sync", "Sync Source", 512.0f },
        { "HPSource", "Headphones Source", 15.0f },
        { "HPLevel", "Headphones Level", 512.0f },
        { "Power", "Power", 512.0f },
        { "USB", "USB", 512.0f },
        { "Dante", "Dante", 512.0f },
        { "ADAT", "ADAT", 512.0f },
        { "COMMS", "COMMS Connected", 512.0f },
        { "Lock", "Lock Unit COntrols", 512.0f },
        { "set", "set", 512.0f },
    };

    constexpr int headphoneSourceRow = 83;
    constexpr std::uint32_t headphoneSourceDefaultBits = 0x3F6EEEF0; // 0.9333334f

    juce::Array<ParameterDescriptor> buildTable()
    {
        juce::Array<ParameterDescriptor> table;

        for (const auto& group : channelGroups)
            for (int c = 0; c < 8; ++c)
            {
                const juce::String number (c + 1);
                table.add ({ group.identifier + number, group.namePrefix + number + group.nameSuffix,
                             0.0f, 1.0f, 0.0f, group.steps });
            }

        for (const auto& row : rackWideRows)
        {
            const float defaultValue = table.size() == headphoneSourceRow
                                           ? std::bit_cast<float> (headphoneSourceDefaultBits)
                                           : 0.0f;
            table.add ({ row.identifier, row.name, 0.0f, 1.0f, defaultValue, row.steps });
        }

        jassert (table.size() == parameterTableSize);
        return table;
    }
}

const juce::Array<ParameterDescriptor>& parameterTable()
{
    static const juce::Array<ParameterDescriptor> table = buildTable();
    return table;
}

const ParameterDescriptor* parameterDescriptor (int index)
{
    const auto& table = parameterTable();
    return juce::isPositiveAndBelow (index, table.size()) ? &table.getReference (index) : nullptr;
}
