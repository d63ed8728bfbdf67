/*
 * Checks the two text forms of a control address: the OSC path /tarn/rack/R[/ch/C]/name, and the
 * short key chC.name, which takes its rack from the caller. Both parse into the same address type
 * or give one of the listed error texts, and printing an address gives back its exact source text.
 * Every address of a rack must survive a print-and-parse round trip. The last test checks how
 * RackControls reads typed text into an int, a double or a string, depending on the control.
 */
#include "automation/ControlTable.h"
#include "automation/RackControls.h"

#include <gtest/gtest.h>

TEST (ControlTable, OscAddressesAndKeysShareOneTable)
{
    // Rack-level controls parse with channel 0. Error cases expect no address, so their rack,
    // channel and control fields are not checked.
    struct Case { const char* text; bool osc; int rack; int channel; const char* control; const char* error; };

    // Errors name the failing part. A rack outside 1..8, a channel outside 1..8 or one with stray
    // characters ("01x"), an unknown control name, a channel control used at rack level, and extra
    // path segments each have their own text.
    const Case cases[] = {
        { "/tarn/rack/1/ch/3/gain", true, 1, 3, "gain", "" },
        { "/tarn/rack/8/ch/8/notes", true, 8, 8, "notes", "" },
        { "/tarn/rack/2/mono", true, 2, 0, "mono", "" },
        { "/tarn/rack/2/connected", true, 2, 0, "connected", "" },
        { "/tarn/rack/9/mono", true, 0, 0, "", "rack out of range (1..8)" },
        { "/tarn/rack/0/ch/1/gain", true, 0, 0, "", "rack out of range (1..8)" },
        { "/tarn/rack/1/ch/9/gain", true, 0, 0, "", "channel out of range (1..8)" },
        { "/tarn/rack/1/ch/01x/gain", true, 0, 0, "", "channel out of range (1..8)" },
        { "/tarn/rack/1/ch/1/volume", true, 0, 0, "", "unknown address" },
        { "/tarn/rack/1/gain", true, 0, 0, "", "unknown address" },
        { "/tarn/rack/1/ch/1/gain/x", true, 0, 0, "", "unknown address" },
        { "/other/thing", true, 0, 0, "", "unknown address" },
        { "ch3.gain", false, 5, 3, "gain", "" },
        { "ch1.lowz", false, 5, 1, "lowz", "" },
        { "headphone", false, 5, 0, "headphone", "" },
        { "ch9.gain", false, 0, 0, "", "channel out of range (1..8)" },
        { "ch3.volume", false, 0, 0, "", "unknown channel control \"volume\"" },
        { "gain", false, 0, 0, "", "unknown rack control \"gain\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // parseKey has no rack in its text, so the rack comes from its second argument, which is
        // why every key case expects rack 5.
        const auto parsed = c.osc ? ControlTable::parseOscAddress (c.text) : ControlTable::parseKey (c.text, 5);
        EXPECT_EQ (parsed.error, c.error);
        // An address is present exactly when the error text is empty. ASSERT stops the case before
        // a missing address is dereferenced.
        ASSERT_EQ (parsed.address.has_value(), juce::String (c.error).isEmpty());

        if (! parsed.address)
            continue;

        EXPECT_EQ (parsed.address->rack, c.rack);
        EXPECT_EQ (parsed.address->channel, c.channel);
        EXPECT_STREQ (parsed.address->control->name, c.control);
        // Printing the parsed address in the same form must give back the input text exactly.
        EXPECT_EQ (c.osc ? ControlTable::oscAddressOf (*parsed.address) : ControlTable::keyOf (*parsed.address), c.text);
    }
}

TEST (ControlTable, EveryAddressOfARackReadsBackAsItself)
{
    const auto all = ControlTable::addressesOfRack (4);
    // The expected count is the table's size plus 7 × 12 further addresses, for a rack picked from
    // the middle of the range.
    EXPECT_EQ (all.size(), ControlTable::controls().size() + 7 * 12);

    for (const auto& address : all)
    {
        // Each address is printed as an OSC path and parsed again. The result must equal the
        // original in rack, channel and control.
        const auto parsed = ControlTable::parseOscAddress (ControlTable::oscAddressOf (address));
        ASSERT_TRUE (parsed.address.has_value()) << ControlTable::oscAddressOf (address);
        EXPECT_TRUE (*parsed.address == address);
    }
}

TEST (RackControls, ValuesTypedAsText)
{
    const auto& gain = *ControlTable::parseKey ("ch1.gain", 1).address->control;
    const auto& name = *ControlTable::parseKey ("ch1.name", 1).address->control;

    // A whole number becomes an int, including a negative one, and a decimal becomes a double.
    EXPECT_TRUE (RackControls::valueFromText (gain, "40").isInt());
    EXPECT_EQ ((int) RackControls::valueFromText (gain, "-12"), -12);
    EXPECT_TRUE (RackControls::valueFromText (gain, "40.5").isDouble());
    // "4x", a lone ".", and a number too large for an int all stay as strings. A name control
    // keeps even "12" as a string.
    EXPECT_TRUE (RackControls::valueFromText (gain, "4x").isString());
    EXPECT_TRUE (RackControls::valueFromText (gain, ".").isString());
    EXPECT_TRUE (RackControls::valueFromText (gain, "99999999999").isString());
    EXPECT_TRUE (RackControls::valueFromText (name, "12").isString());
}
