/*
 * Checks the control rules that sit between a request and a rack's stored values. They cover gain
 * in dB converted to knob steps for each input type, and the interlocks that tie phantom, low
 * impedance and front to the chosen input. They also cover refusal texts, headphone source steps
 * with their routing word, the highest sendable value of each parameter, and which texts are
 * accepted. The fixture works on rack 2, channel 5, and reads a channel value as its parameter
 * base plus the channel. Setup values are written straight through the user view, so no rule runs
 * before the call under test.
 */
#include "model/ControlRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // Every fixture test starts with rack 2 selected. Changes requested through ControlRules land
    // in that rack's values.
    struct RulesOnRack2 : testing::Test
    {
        static constexpr int rack = 2;
        static constexpr int channel = 5;
        RackModel model;

        void SetUp() override { model.user().selectRack (rack); }

        // Channel parameters sit at base index plus channel, so value (Param::micGain) reads index
        // micGain + 5 of rack 2.
        int value (int parameterBase) const { return model.rack (rack).values[parameterBase + channel]; }

        // Writes the input choice directly, without the interlock, to set up a starting state for
        // the rule under test.
        void setInputDirectly (int input) { model.user().setValue (Param::inputSelect + channel, input, rack); }
    };
}

TEST (ControlRules, GainInDbIsClampedAndRoundedToTheInputsRange)
{
    struct Case { int input; double db; int step; int shownDb; };

    // Mic steps 0..50 cover 20..70 dB, line steps 0..40 cover -20..20 dB, and DI steps 0..30 cover
    // 30..60 dB, one dB per step. Values outside the range clamp: 5 dB on mic gives step 0, shown
    // as 20 dB. Halves move away from zero in dB: 40.5 gives 41 dB (step 21), while -0.5 on line
    // gives -1 dB (step 19).
    const Case cases[] = {
        { ControlRules::mic, 20.0, 0, 20 },   { ControlRules::mic, 70.0, 50, 70 },  { ControlRules::mic, 40.4, 20, 40 },
        { ControlRules::mic, 40.5, 21, 41 },  { ControlRules::mic, 5.0, 0, 20 },    { ControlRules::mic, 99.0, 50, 70 },
        { ControlRules::line, -20.0, 0, -20 }, { ControlRules::line, 0.0, 20, 0 },  { ControlRules::line, 20.0, 40, 20 },
        { ControlRules::line, -0.5, 19, -1 }, { ControlRules::line, -30.0, 0, -20 }, { ControlRules::line, 25.0, 40, 20 },
        { ControlRules::di, 30.0, 0, 30 },    { ControlRules::di, 60.0, 30, 60 },   { ControlRules::di, 45.6, 16, 46 },
        { ControlRules::di, 0.0, 0, 30 },     { ControlRules::di, 61.0, 30, 60 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + " " + juce::String (c.db));
        EXPECT_EQ (ControlRules::stepOfDb (c.input, c.db), c.step);
        // Each step converted back gives the dB value that is shown, which is the clamped and
        // rounded input.
        EXPECT_EQ (ControlRules::dbOfStep (c.input, c.step), c.shownDb);
    }
}

TEST_F (RulesOnRack2, GainIsSetOnTheCurrentInputsKnob)
{
    setInputDirectly (ControlRules::line);
    // 3 dB on the line input is 3 + 20 = step 23. Only the knob of the current input moves.
    ControlRules::setGainDb (model, rack, channel, 3.0);

    EXPECT_EQ (value (Param::lineGain), 23);
    EXPECT_EQ (value (Param::micGain), 0);
    EXPECT_EQ (value (Param::diGain), 0);
    // A change made through the rules marks the channel's change flag as pending.
    EXPECT_EQ (model.changeFlag (rack, channel), changePending);
}

TEST_F (RulesOnRack2, SwitchesFollowTheInterlockWithEachInput)
{
    struct Case { int input; int parameterBase; int value; bool allowed; };

    // Phantom and low impedance may be turned on only with the mic input, though turning them off
    // is always allowed. Front may not be turned off with the DI input. Pad, filter and phase are
    // free with any input.
    const Case cases[] = {
        { ControlRules::mic, Param::phantom, 1, true },  { ControlRules::line, Param::phantom, 1, false },
        { ControlRules::di, Param::phantom, 1, false },  { ControlRules::line, Param::phantom, 0, true },
        { ControlRules::mic, Param::lowZ, 1, true },     { ControlRules::line, Param::lowZ, 1, false },
        { ControlRules::di, Param::front, 0, false },    { ControlRules::di, Param::front, 1, true },
        { ControlRules::line, Param::front, 0, true },   { ControlRules::di, Param::pad, 1, true },
        { ControlRules::line, Param::filter, 1, true },  { ControlRules::di, Param::phase, 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + " " + juce::String (c.parameterBase));
        // Each case starts from a reset model, so switches and flags set by earlier cases do not
        // carry over.
        model.reset();
        model.user().selectRack (rack);
        setInputDirectly (c.input);
        // The switch starts at the opposite of the requested value, so a refusal shows up as an
        // unchanged value.
        model.user().setValue (c.parameterBase + channel, 1 - c.value, rack);

        const auto reason = ControlRules::setSwitch (model, rack, c.parameterBase + channel, c.value);

        // setSwitch returns an empty text when it allows the change, and the reason when it
        // refuses.
        EXPECT_EQ (reason.isEmpty(), c.allowed) << reason;
        EXPECT_EQ (value (c.parameterBase), c.allowed ? c.value : 1 - c.value);
    }
}

TEST_F (RulesOnRack2, RefusalsSayWhy)
{
    setInputDirectly (ControlRules::line);
    // refusal gives the reason text for a proposed change. The text depends on the switch and on
    // the channel's current input.
    EXPECT_EQ (ControlRules::refusal (model, rack, Param::phantom + channel, 1), "phantom needs the mic input");
    EXPECT_EQ (ControlRules::refusal (model, rack, Param::lowZ + channel, 1), "low impedance needs the mic input");

    setInputDirectly (ControlRules::di);
    EXPECT_EQ (ControlRules::refusal (model, rack, Param::front + channel, 0), "front stays on with the DI input");
}

TEST_F (RulesOnRack2, ChoosingAnInputAppliesTheInterlock)
{
    // Phantom and low impedance are turned on through the rules while the input is still the
    // model's starting one.
    for (const int base : { Param::phantom, Param::lowZ })
        ControlRules::setSwitch (model, rack, base + channel, 1);

    // Choosing DI clears both mic-only switches and forces front on, in the same call that sets
    // the input.
    ControlRules::setInput (model, rack, channel, ControlRules::di);

    EXPECT_EQ (value (Param::inputSelect), ControlRules::di);
    EXPECT_EQ (value (Param::phantom), 0);
    EXPECT_EQ (value (Param::lowZ), 0);
    EXPECT_EQ (value (Param::front), 1);

    // Stepping from DI wraps to mic; front is then free again and stays as it was.
    ControlRules::stepInput (model, rack, channel);
    EXPECT_EQ (value (Param::inputSelect), ControlRules::mic);
    // Front is not reset when the DI interlock no longer applies.
    EXPECT_EQ (value (Param::front), 1);
}

TEST_F (RulesOnRack2, PanelToggleSetsTheRequiredValueWhereTheRulesFixIt)
{
    // DI is set directly, so front has to be turned on by hand to match the rule that the later
    // toggles keep.
    setInputDirectly (ControlRules::di);
    model.user().setValue (Param::front + channel, 1, rack);

    // A toggle on a switch the rules fix sets the required value instead of flipping it. Front
    // stays 1 with DI, and phantom stays 0.
    ControlRules::toggleSwitch (model, rack, Param::front + channel);
    ControlRules::toggleSwitch (model, rack, Param::phantom + channel);
    EXPECT_EQ (value (Param::front), 1);
    EXPECT_EQ (value (Param::phantom), 0);

    ControlRules::toggleSwitch (model, rack, Param::pad + channel);
    // Pad has no interlock, so its toggle flips it from 0 to 1.
    EXPECT_EQ (value (Param::pad), 1);
}

// NaN passes any clamp, and turning it (or an infinity) into a step is undefined: such a number is
// refused before it reaches a value (an OSC gain of NaN once went out as mic step 236).
TEST_F (RulesOnRack2, NumbersThatAreNoGainAreRefused)
{
    for (const auto db : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity() })
    {
        // NaN and both infinities are refused with a reason. No value changes and no change flag
        // is set.
        EXPECT_EQ (ControlRules::setGainDb (model, rack, channel, db), "a gain must be a finite number of dB") << db;
        EXPECT_EQ (value (Param::micGain), 0);
        EXPECT_EQ (model.changeFlag (rack, channel), noChange);
    }

    // Huge finite numbers are accepted with an empty reason and clamp to the ends of the mic
    // range: -1e300 gives step 0 and 1e300 gives step 50.
    EXPECT_EQ (ControlRules::setGainDb (model, rack, channel, -1e300), "");
    EXPECT_EQ (value (Param::micGain), 0);
    EXPECT_EQ (ControlRules::setGainDb (model, rack, channel, 1e300), "");
    EXPECT_EQ (value (Param::micGain), 50);
}

// The range of every value a command carries; status values are never sent.
TEST (ControlRules, HighestValueOfEverySentControl)
{
    // Each pair is a parameter index and its highest value. -1 marks status values, which are
    // never sent, and the index -1, which is outside the table. Offsets +7 check that each channel
    // of a block has the same limit.
    const std::pair<int, int> cases[] = {
        { Param::micGain, 50 }, { Param::micGain + 7, 50 }, { Param::lineGain, 40 }, { Param::diGain + 7, 30 },
        { Param::phantom, 1 }, { Param::phase + 7, 1 }, { Param::inputSelect, 2 }, { Param::inputSelect + 7, 2 },
        { Param::front, 1 }, { Param::filter + 7, 1 }, { Param::mono, 1 }, { Param::unitLock, 1 },
        { Param::headphoneSourceStep, 14 }, { Param::headphoneRouting, 0xFFFF }, { Param::sampleRate, -1 },
        { Param::commsConnected, -1 }, { Param::power, -1 }, { Param::spare, -1 }, { -1, -1 },
    };

    for (const auto& [parameter, highest] : cases)
        EXPECT_EQ (ControlRules::highestValue (parameter), highest) << parameter;
}

TEST (ControlRules, NothingChangesWhileNoRackIsSelected)
{
    RackModel model;
    // Rack 0 is passed while no rack has been selected, and the three calls must leave every value
    // of rack 0 at zero.
    ControlRules::setInput (model, 0, 0, ControlRules::line);
    ControlRules::setGainDb (model, 0, 0, 50.0);
    ControlRules::setHeadphoneStep (model, 0, 3);

    for (int p = 0; p < Param::valueCount; ++p)
        EXPECT_EQ (model.rack (0).values[p], 0) << p;
}

TEST (ControlRules, HeadphoneStepsCarryTheirRoutingWord)
{
    RackModel model;
    model.user().selectRack (1);

    // Twelve presses from step 0 reach step 12, which carries routing word 192.
    for (int press = 1; press <= 12; ++press)
        ControlRules::stepHeadphoneSource (model, 1);

    EXPECT_EQ (model.rack (1).values[Param::headphoneSourceStep], 12);
    EXPECT_EQ (model.rack (1).values[Param::headphoneRouting], 192);

    // Setting step 14 directly also writes that step's routing word, 1024.
    ControlRules::setHeadphoneStep (model, 1, 14);
    EXPECT_EQ (model.rack (1).values[Param::headphoneRouting], 1024);

    // One press past 14 wraps to step 0, whose routing word is 0. A negative step also maps to
    // routing 0.
    ControlRules::stepHeadphoneSource (model, 1);
    EXPECT_EQ (model.rack (1).values[Param::headphoneSourceStep], 0);
    EXPECT_EQ (model.rack (1).values[Param::headphoneRouting], 0);
    EXPECT_EQ (ControlRules::routingOfHeadphoneStep (-1), 0);
}

TEST (ControlRules, AcceptedTexts)
{
    // Accepted texts include letters, digits, spaces and the punctuation ()-/_.*, as well as the
    // empty text. "Rack 8" is accepted, while "Rack 3 Data" is refused.
    EXPECT_TRUE (ControlRules::isAcceptedText ("Kick In (2) - room/left_1.*"));
    EXPECT_TRUE (ControlRules::isAcceptedText (""));
    EXPECT_TRUE (ControlRules::isAcceptedText ("Rack 8"));
    EXPECT_FALSE (ControlRules::isAcceptedText ("Rack 3 Data"));
    // Also refused are a text containing "<#", CR/LF line breaks, and a non-ASCII letter.
    EXPECT_FALSE (ControlRules::isAcceptedText ("a<#b"));
    EXPECT_FALSE (ControlRules::isAcceptedText ("line\r\nbreak"));
    EXPECT_FALSE (ControlRules::isAcceptedText (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
}
