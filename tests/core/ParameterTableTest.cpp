/*
 * Checks ParameterTable's rows as looked up by parameter index: identifier, display name, control
 * key and store name. Each per-channel row serves all eight of its channels, and indices out of
 * range give a null row and an empty name. It also checks that each input's gain range in the
 * table agrees with the dB range in ControlRules, and that the top step converts back to the
 * highest dB.
 */
#include "model/ControlRules.h"
#include "model/ParameterTable.h"

#include <gtest/gtest.h>

// Each parameter's names as the panels, automation and the store's diff show them, looked up by its
// own index: a channel's row serves its eight channels.
TEST (ParameterTable, NamesByParameter)
{
    struct Case { int parameter; const char* identifier; const char* displayName; const char* controlKey; const char* storeName; };
    // The cases pin the texts as they stand. The phase display names end in a space. Unit lock,
    // rackMode3 and spare have empty identifiers. Rack-wide rows have no store name.
    const Case cases[] = {
        { Param::micGain, "MicGain#", "Mic Gain Ch1", "gain", "mic gain" },
        { Param::micGain + 7, "MicGain#", "Mic Gain Ch8", "gain", "mic gain" },
        { Param::lineGain, "LineGain#", "Line Gain Ch1", "gain", "line gain" },
        { Param::diGain + 7, "DiGain#", "Di Gain Ch8", "gain", "di gain" },
        { Param::phantom, "Phantom#", "48v Phantom Ch1", "phantom", "phantom" },
        { Param::pad + 7, "Pad#", "Pad Ch8", "pad", "pad" },
        { Param::lowZ + 2, "LowZ#", "Low Z Ch3", "lowz", "lowz" },
        { Param::phase, "Phz#", "Phase Ch1 ", "phase", "phase" },
        { Param::phase + 7, "Phz#", "Phase Ch8 ", "phase", "phase" },
        { Param::inputSelect + 4, "IP#", "Input Select Ch5", "input", "input" },
        { Param::front, "Fnt#", "Front Ch1", "front", "front" },
        { Param::filter + 7, "Flt#", "Filter Ch8", "filter", "filter" },
        { Param::sampleRate, "SampleRt", "Sample Rate", "samplerate", "" },
        { Param::headphoneSourceStep, "HPSource", "Headphones Source", "headphone", "" },
        { Param::headphoneRouting, "HPLevel", "Headphones Level", "routing", "" },
        { Param::power, "Power", "Power", "power", "" },
        { Param::commsConnected, "COMMS", "COMMS Connected", "connected", "" },
        { Param::unitLock, "", "", "lock", "" },
        { Param::rackMode1, "Lock", "Lock unit controls", "mode", "" },
        { Param::rackMode2, "set", "Rack action", "mode", "" },
        { Param::rackMode3, "", "", "mode", "" },
        { Param::adat, "ADAT", "ADAT", "adat", "" },
        { Param::spare, "", "", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        // rowOf returns null outside the table, so the assert stops the case before row is
        // dereferenced.
        const auto* row = ParameterTable::rowOf (c.parameter);
        ASSERT_NE (row, nullptr);
        EXPECT_STREQ (row->identifier, c.identifier);
        // The channel number in the name comes from the offset within the row, so micGain + 7
        // reads "Mic Gain Ch8".
        EXPECT_EQ (ParameterTable::displayNameOf (c.parameter), c.displayName);
        EXPECT_STREQ (row->controlKey, c.controlKey);
        EXPECT_STREQ (row->storeName, c.storeName);
    }

    // -1 lies just below the first index, and valueCount is one past the last.
    for (int parameter : { -1, Param::valueCount })
    {
        EXPECT_EQ (ParameterTable::rowOf (parameter), nullptr) << parameter;
        EXPECT_EQ (ParameterTable::displayNameOf (parameter), "") << parameter;
    }
}

// The one range of each gain gives the rules' dB, the knob's positions and the largest value sent.
TEST (ParameterTable, GainRangesServeTheRules)
{
    const struct { int input; int parameter; int lowestDb; int highestDb; } cases[] = {
        { ControlRules::mic, Param::micGain, 20, 70 },
        { ControlRules::line, Param::lineGain, -20, 20 },
        { ControlRules::di, Param::diGain, 30, 60 },
    };

    for (const auto& c : cases)
    {
        // Reading channel 4's row (offset 3) shows that the shared range holds for any channel,
        // not only the first.
        const auto range = ParameterTable::of (c.parameter + 3).range;
        EXPECT_EQ (range.lowest, c.lowestDb) << c.input;
        EXPECT_EQ (range.highest, c.highestDb) << c.input;

        const auto rules = ControlRules::gainRange (c.input);
        EXPECT_EQ (rules.parameterBase, c.parameter);
        EXPECT_EQ (rules.lowestDb, c.lowestDb);
        EXPECT_EQ (rules.highestDb, c.highestDb);
        // highestValue is the largest step sent for the gain. Converting it back through dbOfStep
        // must land on highestDb, for example 70 for mic.
        EXPECT_EQ (ControlRules::dbOfStep (c.input, ControlRules::highestValue (c.parameter)), c.highestDb);
    }

    // The table above covers these three inputs (mic, line, di), and the headphone source has 15
    // steps.
    EXPECT_EQ (ControlRules::inputCount, 3);
    EXPECT_EQ (ControlRules::headphoneSteps, 15);
}
