// The preview of a store load: a store written out by hand against racks whose values are known, so
// every line of the diff is one the test expects.
#include "files/StoreDiff.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
    // Three MACs: the first in connected slot 0, the second in slot 5 with no link, the third in
    // no slot at all.
    const juce::String connectedMac = "02:5a:00:00:00:01";
    const juce::String unreachableMac = "02:5a:00:00:00:02";
    const juce::String absentMac = "02:5a:00:00:00:03";

    // One store section as a store file spells it: every channel's label ("Channel N" and
    // "Notes/Comments" as a model starts, unless given) and notes, then the 80 values.
    std::string section (int k, const juce::String& mac, const std::map<int, std::string>& labels,
                         const std::map<int, int>& values)
    {
        // Builds the text of one store section: a MAC line, a label line and a notes line per
        // channel, then one Data line; labels missing from the map take the text a model starts
        // with, so only the labels given count as text changes.
        const auto s = std::to_string (k);
        std::string text = "\r\nRack " + s + " Mac Address " + mac.toStdString() + "\r\n";

        for (int c = 0; c < channelCount; ++c)
        {
            const auto ch = std::to_string (c);
            // Channel index c is labelled c + 1, so index 2 defaults to "Channel 3".
            const auto label = labels.count (c) != 0 ? labels.at (c) : "Channel " + std::to_string (c + 1);
            text += "Rack " + s + " <#Label " + ch + " Begin#> " + label + "<#Rack " + s + " Label " + ch + " End#>\r\n";
            text += "Rack " + s + " <#Notes " + ch + " Begin#> Notes/Comments<#Rack " + s + " Notes " + ch + " End#>\r\n";
        }

        text += "Rack " + s + " Data ";

        for (int p = 0; p < Param::channelParameterCount; ++p)
        {
            const auto found = values.find (p);
            const int v = found != values.end() ? found->second : 0;
            // Each value is spelled as exactly two digits: 1 becomes "01" and 25 stays "25", so
            // only values from 0 to 99 fit.
            text += std::to_string (v / 10) + std::to_string (v % 10) + " ";
        }

        return text + "\r\n";
    }

    std::string handWrittenStore()
    {
        // Section 2 carries the MAC of model slot 5, so the diff must match store racks to slots
        // by MAC, not by section number.
        std::string text = "ZAR store format 1.1 \r\n";
        text += section (0, connectedMac, { { 2, "Kick In" } }, { { Param::micGain + 0, 25 }, { Param::phantom + 1, 1 }, { Param::pad + 1, 1 } });
        text += section (1, absentMac, {}, { { Param::phantom + 0, 1 } });
        text += section (2, unreachableMac, {}, { { Param::inputSelect + 4, 1 } });

        // Sections 3 onward have no MAC, and the test expects them to add no rack to the diff.
        for (int k = 3; k < rackSlotCount; ++k)
            text += "\r\nRack " + std::to_string (k) + " Mac Address \r\n";

        return text;
    }

    struct StoreDiffTest : testing::Test
    {
        RackModel model;

        void SetUp() override
        {
            // Slot 0 is connected and named, slot 5 holds a MAC but is not reachable, and no slot
            // holds absentMac.
            auto user = model.user();
            user.texts (0).macAddress = connectedMac;
            user.texts (0).deviceName = "Stage Left";
            user.texts (5).macAddress = unreachableMac;
            model.worker (0).setLinkState (LinkState::connected);
            model.worker (5).setLinkState (LinkState::notReachable);

            // Rack 1 as it stands: channel 2 already padded, every text as a model starts.
            model.reports (0).applyReported (Param::pad + 1, 1);
        }
    };
}

TEST_F (StoreDiffTest, ListsEveryChangeOfEachStoreRackAndOnlyThose)
{
    // Of the three values the store gives rack 0, the pad on channel 2 already matches the model,
    // so only two of them count as changes.
    const auto diff = StoreDiff::of (model, handWrittenStore());

    ASSERT_TRUE (diff.isStore);
    // Three racks: the empty sections 3 to 7 give none.
    ASSERT_EQ (diff.racks.size(), 3u);

    const auto& connected = diff.racks[0];
    EXPECT_EQ (connected.mac, connectedMac);
    EXPECT_EQ (connected.slot, 0);
    EXPECT_TRUE (connected.connected);
    ASSERT_EQ (connected.values.size(), 2u);   // the pad that is on already is no change
    EXPECT_EQ (connected.values[0].parameter, Param::micGain + 0);
    EXPECT_EQ (connected.values[0].oldValue, 0);
    EXPECT_EQ (connected.values[0].newValue, 25);
    EXPECT_FALSE (connected.values[0].turnsPhantomOn());
    EXPECT_EQ (connected.values[1].parameter, Param::phantom + 1);
    EXPECT_TRUE (connected.values[1].turnsPhantomOn());
    ASSERT_EQ (connected.texts.size(), 1u);
    EXPECT_EQ (connected.texts[0].channel, 2);
    EXPECT_FALSE (connected.texts[0].notes);
    EXPECT_EQ (connected.texts[0].newText, "Kick In");

    // A store rack that no slot holds: nothing of it reaches a rack.
    EXPECT_EQ (diff.racks[1].mac, absentMac);
    EXPECT_EQ (diff.racks[1].slot, -1);
    EXPECT_FALSE (diff.racks[1].connected);
    EXPECT_TRUE (diff.racks[1].values.empty());

    // A rack with a slot but no link: its changes are listed, and it is marked not connected.
    EXPECT_EQ (diff.racks[2].slot, 5);
    EXPECT_FALSE (diff.racks[2].connected);
    ASSERT_EQ (diff.racks[2].values.size(), 1u);
    EXPECT_EQ (diff.racks[2].values[0].parameter, Param::inputSelect + 4);

    EXPECT_TRUE (diff.turnsPhantomOn());
    EXPECT_TRUE (diff.hasNotConnectedRacks());

    // The preview changes nothing.
    EXPECT_EQ (model.rack (0).values[Param::micGain + 0], 0);
    EXPECT_EQ (model.rack (0).values[Param::phantom + 1], 0);
    EXPECT_EQ (model.rack (0).channelLabel[2], "Channel 3");
    EXPECT_EQ (model.changeFlag (0, 0), noChange);
}

TEST_F (StoreDiffTest, TextAndJsonSayTheSame)
{
    const auto diff = StoreDiff::of (model, handWrittenStore());
    const auto text = diff.text (model);

    EXPECT_TRUE (text.contains ("Rack \"Stage Left\" (" + connectedMac + ")\n")) << text;
    // A raw mic gain of 0 reads as 20 dB and 25 as 45 dB; channels count from 1, so micGain + 0 is
    // ch1.
    EXPECT_TRUE (text.contains ("  ch1 mic gain: 20 dB -> 45 dB\n")) << text;
    EXPECT_TRUE (text.contains ("  ch2 phantom: off -> on   ! PHANTOM ON (48 V)\n")) << text;
    EXPECT_TRUE (text.contains ("  ch3 name: \"Channel 3\" -> \"Kick In\"\n")) << text;
    // A rack in no slot is named by its MAC and marked not connected; its JSON entry has no
    // device.
    EXPECT_TRUE (text.contains ("Rack " + absentMac + ": not connected")) << text;
    EXPECT_TRUE (text.contains ("  ch5 input: mic -> line\n")) << text;

    const auto json = juce::JSON::parse (diff.json (model));
    EXPECT_TRUE ((bool) json["phantomOn"]);
    EXPECT_TRUE ((bool) json["notConnected"]);
    const auto& first = json["racks"][0];
    EXPECT_EQ (first["device"].toString(), "Stage Left");
    EXPECT_TRUE ((bool) first["connected"]);
    EXPECT_EQ (first["values"][1]["control"].toString(), "phantom");
    EXPECT_EQ (first["values"][1]["old"].toString(), "off");
    EXPECT_EQ (first["values"][1]["new"].toString(), "on");
    EXPECT_TRUE ((bool) first["values"][1]["phantomOn"]);
    EXPECT_EQ (first["texts"][0]["new"].toString(), "Kick In");
    EXPECT_TRUE (json["racks"][1]["device"].isVoid());
}

TEST_F (StoreDiffTest, BytesThatAreNoStoreGiveNoRacks)
{
    // Empty bytes, a line that is no store header, and a real store cut at 200 bytes: each gives
    // isStore false and no racks, so a partial store is not previewed in part.
    for (const std::string& bytes : { std::string(), std::string ("not a store\r\n"),
                                     handWrittenStore().substr (0, 200) })
    {
        const auto diff = StoreDiff::of (model, bytes);
        EXPECT_FALSE (diff.isStore);
        EXPECT_TRUE (diff.racks.empty());
        EXPECT_FALSE (diff.changesAnything());
    }
}
