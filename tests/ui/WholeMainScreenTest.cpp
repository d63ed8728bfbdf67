#include "ui/MainScreen.h"
#include "files/RackLabelFile.h"
#include "files/Settings.h"

#include "support/ComponentSearch.h"
#include "support/RackEmulator.h"
#include "support/RecordingPresenter.h"
#include "support/TestDataFolder.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

// The whole main screen against emulated racks on loopback, with a data folder of its own seeded as a
// previous run would have left it: one remembered rack, locked, with labels in its label file.
TEST (WholeMainScreen, TheRememberedRackComesBackLockedWithItsLabels)
{
    const juce::String rememberedMac = "00:1b:2c:0a:ff:07";
    const juce::String rememberedAddress = "127.0.93.12";

    testsupport::RackEmulator emulator;
    ASSERT_TRUE (emulator.start ({ "--indicator-rate", "5",
                                   "--rack", "127.0.93.11,Stage Left",
                                   "--rack", rememberedAddress + ",Rack 12", "--mac", rememberedMac }))
        << emulator.failure;

    TemporaryFolder data;
    {
        juce::PropertiesFile settings (Settings::optionsFor (data.folder));
        settings.setValue ("Mac0", rememberedMac);
        settings.setValue ("Lock0", "1");
        for (int n = 1; n < rackSlotCount; ++n)
            settings.setValue ("Mac" + juce::String (n), "not present");
        ASSERT_TRUE (settings.save());

        RackModel earlier;
        auto& texts = earlier.user().texts (0);
        texts.macAddress = rememberedMac;
        texts.channelLabel[0] = "Kick In";
        texts.channelNotes[0] = "Beta 91";
        ASSERT_TRUE (RackLabelFile (data.folder).saveRackFile (earlier, 0));
    }
    const auto labelFile = RackLabelFile (data.folder).fileFor (rememberedMac);

    RackSession::Places places;
    places.discovery.localAddresses = [] { return std::vector<juce::String> { "127.0.93.1" }; };
    places.dataFolder = data.folder;
    places.earlierDataFolder = data.folder.getChildFile ("earlier");

    RecordingPresenter presenter;
    auto session = std::make_unique<RackSession> (places);
    auto screen = std::make_unique<MainScreen> (*session);
    auto& model = screen->getModel();
    auto& setup = screen->getSetupPanel();

    // At start the remembered rack is ticked by itself and takes slot 0; its worker connects.
    ASSERT_TRUE (runLoopUntil ([&] { return model.rackCount() == 1; }));
    EXPECT_EQ (model.rack (0).macAddress, rememberedMac);
    EXPECT_EQ (model.rack (0).address.get(), rememberedAddress);
    EXPECT_EQ (model.selectedRack(), 0);
    for (auto* row : findAllChildren<juce::ToggleButton> (setup.getNetworkPanel(), "Ctrl Me"))
        EXPECT_EQ (row->getToggleState(), row->isVisible() && row->getButtonText() == "Rack 12") << row->getButtonText();

    ASSERT_TRUE (runLoopUntil ([&] { return model.rack (0).values[Param::commsConnected] == 1; }));
    // The rack buttons follow on the setup panel's own timer.
    auto& rackButton = *findChild<juce::TextButton> (setup, "Rack");
    EXPECT_TRUE (runLoopUntil ([&] { return rackButton.isVisible() && rackButton.getButtonText() == "Rack 12"; }))
        << rackButton.getButtonText() << (rackButton.isVisible() ? " shown" : " hidden");

    // The labels of the label file show in the fields.
    auto& kickName = *findChild<juce::Label> (setup, "channelName 0");
    auto& kickNotes = *findChild<juce::Label> (setup, "channelNotes 0");
    ASSERT_TRUE (runLoopUntil ([&] { return kickName.getText() == "Kick In"; }));
    EXPECT_EQ (kickNotes.getText(), "Beta 91");

    // About two seconds after the start command, the rack-wide settings go out, carrying the lock.
    const auto rackWide = [&] (const testsupport::LogLine& frame) { return frame.payload.startsWith ("6308"); };
    ASSERT_TRUE (runLoopUntil ([&] {
        for (auto& frame : emulator.frames (rememberedAddress, "in"))
            if (rackWide (frame))
                return true;
        return false;
    }));

    double startTime = 0, rackWideTime = 0;
    for (auto& frame : emulator.frames (rememberedAddress, "in"))
    {
        if (startTime == 0 && frame.payload.startsWith ("6400"))
            startTime = frame.time;
        if (rackWideTime == 0 && rackWide (frame))
        {
            rackWideTime = frame.time;
            EXPECT_EQ (frame.payload.substring (6, 8), "01") << "unit lock byte of " << frame.payload;
        }
    }
    ASSERT_GT (startTime, 0.0);
    EXPECT_GE (rackWideTime - startTime, 1.9);
    EXPECT_LT (rackWideTime - startTime, 10.0);

    // The other rack was found but not ticked: it gets no control connection.
    EXPECT_TRUE (emulator.frames ("127.0.93.11", "in").empty());

    // A changed label reaches the label file within about a second.
    auto& snareName = *findChild<juce::Label> (setup, "channelName 1");
    typeIntoLabel (snareName, "Snare Top");
    EXPECT_EQ (model.rack (0).channelLabel[1], "Snare Top");
    EXPECT_TRUE (runLoopUntil ([&] { return labelFile.loadFileAsString().contains ("L1=Snare Top\r\n"); }));
    EXPECT_TRUE (labelFile.loadFileAsString().contains ("L0=Kick In\r\nN0=Beta 91\r\n"));

    // At the end the settings hold the rack's MAC, its lock, and "not present" for the other slots.
    screen.reset();
    session.reset();
    juce::PropertiesFile settings (Settings::optionsFor (data.folder));
    EXPECT_EQ (settings.getValue ("Mac0"), rememberedMac);
    EXPECT_EQ (settings.getValue ("Lock0"), "1");
    for (int n = 1; n < rackSlotCount; ++n)
        EXPECT_EQ (settings.getValue ("Mac" + juce::String (n)), "not present") << n;

    EXPECT_EQ (emulator.stop(), 0) << emulator.output;
}
