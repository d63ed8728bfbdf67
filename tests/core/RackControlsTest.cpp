/*
 * Tests RackControls, which reaches the rack model through parsed control addresses: a set returns
 * an empty string when it is applied or the reason it was refused, and a get reads the value back
 * in its shown form. The fixture maps path rack 1 to slot 3, which is connected and named, and
 * path rack 2 to slot 5, which is not. Sets must pass the control rules before they change a value
 * or a change flag. Text from the command-line tool is turned into a typed value by valueFromText
 * before the same set path handles it.
 */
#include "automation/RackControls.h"
#include "model/ControlRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // Rack button 1 stands for slot 3, which is connected; button 2 for slot 5, which is not.
    struct RackControlsTest : testing::Test
    {
        // The slot behind path rack 1; value() reads its raw parameter words.
        static constexpr int slot = 3;
        RackModel model;
        RackControls controls { model };

        void SetUp() override
        {
            auto edits = model.user();
            edits.selectRack (slot);
            // Paths count racks from 1 and button entries from 0, so entry 0 is "/tarn/rack/1";
            // path rack 3 has no entry and is refused as not connected.
            edits.setButtonEntry (0, 0);
            edits.setSlotOfEntry (0, slot);
            edits.setButtonEntry (1, 1);
            edits.setSlotOfEntry (1, 5);
            // Only slot 3 gets a connected worker, so sets on path rack 2 (slot 5) are refused.
            model.worker (slot).setConnected (true);
            // Read back through "/tarn/rack/1/device".
            edits.texts (slot).deviceName = "Stage Left";
        }

        // Every path in these tests must parse; a path that does not is reported as a failure of
        // the test.
        ControlTable::Address at (const char* path) const
        {
            const auto parsed = ControlTable::parseOscAddress (path);
            EXPECT_TRUE (parsed.address.has_value()) << path;
            return *parsed.address;
        }

        juce::String set (const char* path, const juce::var& value) { return controls.set (at (path), value); }
        juce::var get (const char* path) const { return controls.get (at (path)); }
        int value (int parameter) const { return model.rack (slot).values[parameter]; }
    };
}

TEST_F (RackControlsTest, SetsGoThroughTheRulesAndReadBackAsThePanelShowsThem)
{
    // Path channel 2 is parameter index 1, hence Param::lineGain + 1 below.
    EXPECT_EQ (set ("/tarn/rack/1/ch/2/input", "line"), "");
    EXPECT_EQ (set ("/tarn/rack/1/ch/2/gain", 7.6), "");
    // 7.6 dB is stored as the raw word 28, and its read-back is the whole number 8, not 7.6.
    EXPECT_EQ (value (Param::lineGain + 1), 28);
    EXPECT_EQ (get ("/tarn/rack/1/ch/2/gain"), juce::var (8));
    EXPECT_EQ (get ("/tarn/rack/1/ch/2/input"), juce::var ("line"));

    // The input accepts its int form as well as its name; after the switch, the gain read back
    // changes from 8 to 30, so the reported gain depends on the selected input.
    EXPECT_EQ (set ("/tarn/rack/1/ch/2/input", 2), "");
    EXPECT_EQ (get ("/tarn/rack/1/ch/2/front"), juce::var (1));
    EXPECT_EQ (get ("/tarn/rack/1/ch/2/gain"), juce::var (30));

    EXPECT_EQ (set ("/tarn/rack/1/ch/2/name", "Kick In"), "");
    EXPECT_EQ (model.rack (slot).channelLabel[1], "Kick In");
    EXPECT_EQ (get ("/tarn/rack/1/ch/2/name"), juce::var ("Kick In"));

    EXPECT_EQ (set ("/tarn/rack/1/headphone", 12), "");
    // 12 on the headphone control is stored as the routing word 192.
    EXPECT_EQ (value (Param::headphoneRouting), 192);
    EXPECT_EQ (set ("/tarn/rack/1/lock", 1), "");
    EXPECT_EQ (value (Param::unitLock), 1);
    EXPECT_EQ (get ("/tarn/rack/1/device"), juce::var ("Stage Left"));
}

TEST_F (RackControlsTest, RefusedAndBadValuesChangeNothing)
{
    // Set straight on the model, bypassing the controls, so that channel 1 is on line input and
    // the phantom and low-impedance sets below meet their rules; this is the one change flag
    // expected later.
    model.user().setValue (Param::inputSelect + 0, ControlRules::line, slot);

    struct Case { const char* path; juce::var value; const char* reason; };

    const Case cases[] = {
        { "/tarn/rack/1/ch/1/phantom", 1, "phantom needs the mic input" },
        { "/tarn/rack/1/ch/1/lowz", 1, "low impedance needs the mic input" },
        { "/tarn/rack/1/ch/1/phantom", 1.0, "wrong type: int 0 or 1" },
        { "/tarn/rack/1/ch/1/pad", 2, "wrong type: int 0 or 1" },
        { "/tarn/rack/1/ch/1/gain", "loud", "wrong type: int or float dB" },
        { "/tarn/rack/1/ch/2/gain", std::numeric_limits<double>::quiet_NaN(), "a gain must be a finite number of dB" },
        { "/tarn/rack/1/ch/2/gain", std::numeric_limits<double>::infinity(), "a gain must be a finite number of dB" },
        { "/tarn/rack/1/ch/2/gain", -std::numeric_limits<double>::infinity(), "a gain must be a finite number of dB" },
        { "/tarn/rack/1/ch/1/input", "guitar", "wrong type: mic, line, di or int 0..2" },
        { "/tarn/rack/1/ch/1/input", 3, "wrong type: mic, line, di or int 0..2" },
        { "/tarn/rack/1/ch/1/name", 5, "wrong type: string" },
        { "/tarn/rack/1/ch/1/name", "Rack 1 Data", "only letters, digits, blank and - _ / . * ( ) are allowed" },
        { "/tarn/rack/1/ch/1/signal", 1, "read-only" },
        { "/tarn/rack/1/connected", 0, "read-only" },
        { "/tarn/rack/1/headphone", 15, "wrong type: int 0..14" },
        { "/tarn/rack/1/routing", 0x200, "wrong type: int routing word (bits 0..8 and 10)" },
        { "/tarn/rack/2/mono", 1, "rack 2 is not connected" },
        { "/tarn/rack/3/mono", 1, "rack 3 is not connected" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        // The reason must match exactly; an empty string here would mean the set was applied.
        EXPECT_EQ (set (c.path, c.value), c.reason);
    }

    // Only the input set above waits to be sent.
    for (int r = 0; r < rackIndexCount; ++r)
        for (int flagSlot = 0; flagSlot <= rackWideFlag; ++flagSlot)
            EXPECT_EQ (model.changeFlag (r, flagSlot), r == slot && flagSlot == 0 ? changePending : noChange) << r << " " << flagSlot;

    // No refused set changed a value: phantom and pad stay 0, the label keeps its default, and
    // slot 5's mono stays 0.
    EXPECT_EQ (value (Param::phantom), 0);
    EXPECT_EQ (value (Param::pad), 0);
    EXPECT_EQ (model.rack (slot).channelLabel[0], "Channel 1");
    EXPECT_EQ (model.rack (5).values[Param::mono], 0);
}

// The command-line tool's values: a whole number is an int only within the int range (the framework's
// own readers wrap larger ones round, or overflow negating the smallest), a number too large for a
// double is an infinity, and neither reaches the rack.
TEST_F (RackControlsTest, TypedNumbersOutsideTheirRangesAreRefused)
{
    // valueFromText reads text according to the control it is meant for, here the gain.
    const auto& gain = *at ("/tarn/rack/1/ch/1/gain").control;
    // 400 nines exceed the largest double, so the text reads as an infinity.
    const auto hugeDecimal = juce::String::repeatedString ("9", 400) + ".0";

    struct Case { juce::String text; juce::var value; };

    // Whole numbers within the int range become ints; beyond it they stay text, so a set refuses
    // them as the wrong type; decimals become doubles.
    const Case cases[] = {
        { "12", 12 },
        { "-2147483648", std::numeric_limits<int>::min() },
        { "2147483647", std::numeric_limits<int>::max() },
        { "2147483648", "2147483648" },
        { "-2147483649", "-2147483649" },
        { "18446744073709551617", "18446744073709551617" },
        { "-9223372036854775808", "-9223372036854775808" },
        { "1.5", 1.5 },
        { hugeDecimal, std::numeric_limits<double>::infinity() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substring (0, 24));
        const auto value = RackControls::valueFromText (gain, c.text);
        EXPECT_EQ (value.isString(), c.value.isString());
        EXPECT_EQ (value.isInt(), c.value.isInt());
        // Doubles are compared as doubles so that the infinity case compares equal.
        EXPECT_TRUE (value.isDouble() ? (double) value == (double) c.value : value == c.value) << value.toString();
    }

    const auto setTyped = [this] (const char* path, const juce::String& text)
    {
        const auto address = at (path);
        return controls.set (address, RackControls::valueFromText (*address.control, text));
    };

    EXPECT_EQ (setTyped ("/tarn/rack/1/ch/1/phantom", "18446744073709551617"), "wrong type: int 0 or 1");
    EXPECT_EQ (setTyped ("/tarn/rack/1/ch/1/gain", hugeDecimal), "a gain must be a finite number of dB");
    // The smallest int is accepted as a gain, and the mic gain still reads 0 afterwards instead of
    // a wrapped value.
    EXPECT_EQ (setTyped ("/tarn/rack/1/ch/1/gain", "-2147483648"), "");
    EXPECT_EQ (value (Param::micGain), 0);
    EXPECT_EQ (value (Param::phantom), 0);
}
