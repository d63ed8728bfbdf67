#include "model/ParameterTable.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

TEST (ParameterTable, RowsByIndex)
{
    struct Case { int index; const char* identifier; const char* name; float steps; };
    const Case cases[] = {
        { 0, "MicGain1", "Mic Gain Ch1", 51.0f },
        { 7, "MicGain8", "Mic Gain Ch8", 51.0f },
        { 8, "LineGain1", "Line Gain Ch1", 41.0f },
        { 23, "DiGain8", "Di Gain Ch8", 31.0f },
        { 24, "Phantom1", "48v Phantom Ch1", 512.0f },
        { 39, "Pad8", "Pad Ch8", 512.0f },
        { 42, "LowZ3", "Low Z Ch3", 512.0f },
        { 48, "Phz1", "Phase Ch1 ", 512.0f },
        { 55, "Phz8", "Phase Ch8 ", 512.0f },
        { 60, "IP5", "Input Select Ch5", 512.0f },
        { 64, "Fnt1", "Front Ch1", 512.0f },
        { 79, "Flt8", "Filter Ch8", 512.0f },
        { 80, "SampleRt", "Sample Rate", 512.0f },
        { 83, "HPSource", "Headphones Source", 15.0f },
        { 84, "HPLevel", "Headphones Level", 512.0f },
        { 89, "COMMS", "COMMS Connected", 512.0f },
        { 90, "Lock", "Lock Unit COntrols", 512.0f },
        { 91, "set", "set", 512.0f },
    };

    ASSERT_EQ (parameterTable().size(), 92);

    for (const auto& c : cases)
    {
        const auto* row = parameterDescriptor (c.index);
        ASSERT_NE (row, nullptr) << c.index;
        EXPECT_EQ (row->identifier, c.identifier);
        EXPECT_EQ (row->name, c.name);
        EXPECT_EQ (row->steps, c.steps);
    }
}

TEST (ParameterTable, FixedFieldsAndTheOneDefault)
{
    for (int i = 0; i < parameterTableSize; ++i)
    {
        const auto* row = parameterDescriptor (i);
        EXPECT_FALSE (row->flagA);
        EXPECT_FALSE (row->flagB);
        EXPECT_TRUE (row->flagC);
        EXPECT_EQ (row->minimum, 0.0f);
        EXPECT_EQ (row->maximum, 1.0f);
        EXPECT_TRUE (row->labels.isEmpty());

        if (i != 83)
        {
            EXPECT_EQ (row->defaultValue, 0.0f) << i;
        }
    }

    EXPECT_EQ (std::bit_cast<std::uint32_t> (parameterDescriptor (83)->defaultValue), 0x3F6EEEF0u);
}

TEST (ParameterTable, IndicesWithoutARow)
{
    for (int index : { 92, 93, 94, 95, -1 })
        EXPECT_EQ (parameterDescriptor (index), nullptr) << index;
}

TEST (ParameterTable, DescriptorBuiltWithoutArguments)
{
    const ParameterDescriptor blank;
    EXPECT_TRUE (blank.identifier.isEmpty());
    EXPECT_EQ (blank.maximum, 0.1f);
    EXPECT_EQ (blank.steps, 512.0f);
    EXPECT_TRUE (blank.flagC);
}
