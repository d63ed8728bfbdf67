// The rack session alone, without a single component: it finds two emulated racks on loopback, the
// racks ticked through it are connected, edits reach the wire as the exact commands, and the racks'
// reports show in the model.
#include "session/RackSession.h"

#include "comms/RackProtocol.h"
#include "files/Settings.h"
#include "support/RackEmulator.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace
{
    juce::String hexOf (const RackProtocol::Command& command)
    {
        return juce::String::toHexString (command.data(), (int) command.size(), 0);
    }

    struct RackSessionTest : testing::Test
    {
        const juce::String addressA = "127.0.94.11", addressB = "127.0.94.12";
        juce::TemporaryFile dataFolder;
        testsupport::RackEmulator emulator;
        std::unique_ptr<RackSession> session;

        void SetUp() override
        {
            ASSERT_TRUE (emulator.start ({ "--indicator-rate", "0",
                                           "--rack", addressA + ",Stage Left 01", "--mac", "02:5a:00:00:94:0b",
                                           "--rack", addressB + ",Stage Right 02", "--mac", "02:5a:00:00:94:0c" }))
                << emulator.failure;

            RackSession::Places places;
            places.discovery.localAddresses = [] { return std::vector<juce::String> { "127.0.94.1" }; };
            places.dataFolder = dataFolder.getFile();
            places.earlierDataFolder = dataFolder.getFile();
            places.workerStartDelayMs = 100;
            session = std::make_unique<RackSession> (std::move (places));
        }

        void TearDown() override
        {
            session.reset();
            EXPECT_EQ (emulator.stop(), 0) << emulator.output;
        }

        int slotOf (const juce::String& address) const
        {
            for (int s = 0; s < rackSlotCount; ++s)
                if (session->model().discoveryIndex (s) != -1 && session->model().rack (s).address.get() == address)
                    return s;
            return -1;
        }

        int receivedCount (const juce::String& address, const juce::String& hex) const
        {
            int count = 0;
            for (auto& frame : emulator.frames (address, "in"))
                count += frame.payload == hex ? 1 : 0;
            return count;
        }

        bool received (const juce::String& address, const juce::String& hex) const { return receivedCount (address, hex) > 0; }
        int polls (const juce::String& address) const { return receivedCount (address, hexOf (RackProtocol::makePollCommand())); }
    };
}

TEST_F (RackSessionTest, DrivesTwoRacksWithoutAWindow)
{
    auto& model = session->model();

    // The sweep finds both racks; ticking their rows assigns and connects them.
    ASSERT_TRUE (runLoopUntil ([&] { return ! session->isSweeping() && session->devices().size() == 2; }));
    session->setTicked (0, true);
    session->setTicked (1, true);
    ASSERT_EQ (model.rackCount(), 2);

    const int slotA = slotOf (addressA), slotB = slotOf (addressB);
    ASSERT_GE (slotA, 0);
    ASSERT_GE (slotB, 0);

    // The racks now controlled are remembered at once, while the session runs.
    const auto settingsFile = dataFolder.getFile().getChildFile ("Tarn2260ZARapp.settings");
    EXPECT_TRUE (runLoopUntil ([&] {
        const auto text = settingsFile.loadFileAsString();
        return text.contains ("02:5a:00:00:94:0b") && text.contains ("02:5a:00:00:94:0c");
    })) << settingsFile.loadFileAsString();
    ASSERT_TRUE (runLoopUntil ([&] {
        return model.rack (slotA).values[Param::commsConnected] == 1 && model.rack (slotB).values[Param::commsConnected] == 1;
    }));

    // The once-a-second poll brings each rack's state into the model: the emulator starts channel c
    // with a mic gain of 10 + c.
    ASSERT_TRUE (runLoopUntil ([&] { return model.rack (slotB).values[Param::micGain + 6] == 16; }));

    // A gain on rack A, phantom power on rack B (its channel 0 is on the mic input with phantom off): each goes out as its SettingsCommand.
    auto edits = session->edits();
    edits.selectRack (slotA);
    edits.setValue (Param::micGain + 2, 40, slotA);
    const auto gainCommand = hexOf (RackProtocol::makeSettingsCommand (model, slotA, 2));
    edits.selectRack (slotB);
    edits.toggleValue (Param::phantom + 0, slotB);
    const auto phantomCommand = hexOf (RackProtocol::makeSettingsCommand (model, slotB, 0));

    EXPECT_EQ (gainCommand.substring (0, 4), "6302");
    EXPECT_EQ (gainCommand.substring (22, 24), "28");   // byte 11: the mic gain, 40
    EXPECT_EQ (phantomCommand.substring (0, 4), "6300");
    EXPECT_EQ (phantomCommand.substring (18, 20), "01"); // byte 9: phantom on

    ASSERT_TRUE (runLoopUntil ([&] { return received (addressA, gainCommand) && received (addressB, phantomCommand); }));

    // Neither rack got the other's command.
    EXPECT_FALSE (received (addressB, gainCommand));
    EXPECT_FALSE (received (addressA, phantomCommand));

    // The racks' answers keep the new values, and the change flags are clear again.
    ASSERT_TRUE (runLoopUntil ([&] {
        return model.changeFlag (slotA, 2) == 0 && model.changeFlag (slotB, 0) == 0;
    }));

    // The once-a-second poll goes on: each rack is polled again and reports the edited channel once
    // more, and the values still stand.
    const int pollsA = polls (addressA), pollsB = polls (addressB);
    ASSERT_TRUE (runLoopUntil ([&] { return polls (addressA) > pollsA && polls (addressB) > pollsB; }))
        << "no poll after the edits";
    const auto reportsA = model.stateReportCount (slotA, 2), reportsB = model.stateReportCount (slotB, 0);
    ASSERT_TRUE (runLoopUntil ([&] {
        return model.stateReportCount (slotA, 2) > reportsA && model.stateReportCount (slotB, 0) > reportsB;
    }));
    EXPECT_EQ (model.rack (slotA).values[Param::micGain + 2], 40);
    EXPECT_EQ (model.rack (slotB).values[Param::phantom + 0], 1);
    EXPECT_EQ (model.rack (slotB).values[Param::micGain + 6], 16);
}

// Ticking another rack connects that one only: the racks already controlled keep their connections,
// and no start command goes to them again.
TEST_F (RackSessionTest, TickingAnotherRackLeavesTheOthersConnected)
{
    auto& model = session->model();
    ASSERT_TRUE (runLoopUntil ([&] { return ! session->isSweeping() && session->devices().size() == 2; }));

    const auto starts = [&] (const juce::String& address) { return receivedCount (address, hexOf (RackProtocol::makeStartCommand())); };
    const auto connections = [&] (const juce::String& address) {
        int count = 0;
        for (auto& line : emulator.log())
            count += line.rack == address && line.port == 51001 && line.event == "accepted" ? 1 : 0;
        return count;
    };

    const int rowA = session->devices()[0].name() == "Stage Left 01" ? 0 : 1;
    session->setTicked (rowA, true);
    ASSERT_TRUE (runLoopUntil ([&] { return starts (addressA) == 1; }));

    session->setTicked (1 - rowA, true);
    ASSERT_TRUE (runLoopUntil ([&] { return starts (addressB) == 1; }));
    ASSERT_TRUE (runLoopUntil ([&] { return model.rack (slotOf (addressB)).values[Param::commsConnected] == 1; }));

    EXPECT_EQ (starts (addressA), 1);
    EXPECT_EQ (connections (addressA), 1);
    EXPECT_EQ (model.rack (slotOf (addressA)).values[Param::commsConnected], 1);
}

// Changes made just before the session ends still reach the racks: each rack's worker sends what is
// pending at its usual pace (here after a poll, so the first change already has to wait for its 60 ms),
// the racks side by side.
TEST_F (RackSessionTest, EndingSendsThePendingChanges)
{
    auto& model = session->model();
    ASSERT_TRUE (runLoopUntil ([&] { return ! session->isSweeping() && session->devices().size() == 2; }));
    session->setTicked (0, true);
    session->setTicked (1, true);

    const int slots[] = { slotOf (addressA), slotOf (addressB) };
    ASSERT_TRUE (runLoopUntil ([&] {
        for (int s : slots)
            if (s < 0 || model.rack (s).values[Param::commsConnected] != 1 || model.stateReportCount (s, rackWideFlag) == 0)
                return false;
        return true;
    }));

    auto edits = session->edits();
    std::vector<juce::String> commands[2];

    for (int k = 0; k < 2; ++k)
    {
        edits.requestPoll (slots[k]);
        edits.selectRack (slots[k]);

        for (int channel = 0; channel < 4; ++channel)
        {
            edits.setValue (Param::micGain + channel, 30 + channel + 10 * k, slots[k]);
            commands[k].push_back (hexOf (RackProtocol::makeSettingsCommand (model, slots[k], channel)));
        }
    }

    session.reset();

    for (int k = 0; k < 2; ++k)
    {
        const auto& address = k == 0 ? addressA : addressB;
        SCOPED_TRACE (address.toStdString());
        std::vector<double> times;
        const auto sent = [&] {
            times.clear();
            for (const auto& command : commands[k])
                for (auto& frame : emulator.frames (address, "in"))
                    if (frame.payload == command)
                        times.push_back (frame.time);
            return times.size() >= commands[k].size();
        };

        // The emulator logs what it has read; the last frames may still be on their way.
        ASSERT_TRUE (waitUntil (sent)) << "only " << times.size() << " of the pending changes arrived";
        EXPECT_EQ (times.size(), commands[k].size()) << "each was sent once";

        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_GT (times[i] - times[i - 1], 0.045) << "commands keep their spacing";
    }
}

// Identify and Rename wait for the device on the session's request thread; the answer comes back on
// the message thread, and a device that does not answer says so.
TEST_F (RackSessionTest, DeviceRequestsAnswerOnTheMessageThread)
{
    ASSERT_TRUE (runLoopUntil ([&] { return ! session->isSweeping() && session->devices().size() == 2; }));

    std::optional<bool> identified, renamed, unanswered;
    session->identifyDevice (addressA, DeviceType::rack, [&] (bool answered) {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        identified = answered;
    });
    session->renameDevice (addressB, "Stage Right 03", DeviceType::rack, [&] (bool answered) { renamed = answered; });
    session->renameDevice ("127.0.94.99", "Nobody", DeviceType::rack, [&] (bool answered) { unanswered = answered; });

    ASSERT_TRUE (runLoopUntil ([&] { return identified && renamed && unanswered; }));
    EXPECT_TRUE (*identified);
    EXPECT_TRUE (*renamed);
    EXPECT_FALSE (*unanswered);

    session->refreshRacks();
    const auto& devices = session->devices();
    EXPECT_TRUE (std::any_of (devices.begin(), devices.end(), [] (const DeviceRecord& d) { return d.name() == "Stage Right 03"; }));
}

// A label-file save that fails (here: a file stands where the data folder should be) is tried again at
// every pass until it succeeds, so the edit is not lost.
TEST (RackSession, AFailedLabelFileSaveIsTriedAgain)
{
    const juce::TemporaryFile scratch;
    const auto dataFolder = scratch.getFile().getChildFile ("data");
    ASSERT_TRUE (scratch.getFile().createDirectory());
    ASSERT_TRUE (dataFolder.replaceWithText ("in the way"));

    RackSession::Places places;
    places.discovery.localAddresses = [] { return std::vector<juce::String>(); };
    places.dataFolder = dataFolder;
    places.earlierDataFolder = dataFolder;
    auto session = std::make_unique<RackSession> (std::move (places));

    const juce::String mac = "02:5a:00:00:95:07";
    session->edits().texts (3).macAddress = mac;
    session->syncLabelFiles();   // the first pass only notes the texts
    session->edits().texts (3).channelLabel[4] = "Overhead R";
    session->syncLabelFiles();   // two passes that fail
    session->syncLabelFiles();

    ASSERT_TRUE (dataFolder.existsAsFile());
    ASSERT_TRUE (dataFolder.deleteFile());
    const auto labelFile = RackLabelFile (dataFolder).fileFor (mac);
    EXPECT_TRUE (runLoopUntil ([&] { return labelFile.loadFileAsString().contains ("L4=Overhead R\r\n"); }));

    session.reset();
    scratch.getFile().deleteRecursively();
}

namespace
{
    // Racks A and B are remembered from the last run, and so is C, which is off in this one.
    struct RememberedRacksTest : RackSessionTest
    {
        const juce::String macA = "02:5a:00:00:94:0b", macB = "02:5a:00:00:94:0c", macC = "02:5a:00:00:94:0d";

        void SetUp() override
        {
            const auto folder = dataFolder.getFile();
            ASSERT_TRUE (folder.createDirectory());
            ASSERT_TRUE (folder.getChildFile ("Tarn2260ZARapp.settings")
                             .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PROPERTIES>\r\n"
                                               "<VALUE name=\"Mac0\" val=\"" + macA + "\"/>\r\n"
                                               "<VALUE name=\"Mac1\" val=\"" + macC + "\"/>\r\n"
                                               "<VALUE name=\"Mac2\" val=\"" + macB + "\"/>\r\n"
                                               "</PROPERTIES>\r\n"));
            RackSessionTest::SetUp();
        }

        int rowOf (const juce::String& mac) const
        {
            const auto& devices = session->devices();

            for (size_t row = 0; row < devices.size(); ++row)
                if (formatMac (devices[row].mac()) == mac)
                    return (int) row;

            return -1;
        }
    };
}

// A remembered rack that is off for a run stays remembered; only the user's untick forgets one.
TEST_F (RememberedRacksTest, ARackOffForARunStaysRememberedUntilUnticked)
{
    ASSERT_TRUE (runLoopUntil ([&] { return ! session->isSweeping() && session->devices().size() == 2; }));
    const int rowA = rowOf (macA), rowB = rowOf (macB);
    ASSERT_GE (rowA, 0);
    ASSERT_GE (rowB, 0);
    EXPECT_TRUE (session->isTicked (rowA));
    EXPECT_TRUE (session->isTicked (rowB));

    session->setTicked (rowB, false);
    session.reset();

    juce::ApplicationProperties settings;
    settings.setStorageParameters (Settings::optionsFor (dataFolder.getFile()));
    juce::StringArray remembered;

    for (int n = 0; n < rackSlotCount; ++n)
        remembered.add (settings.getUserSettings()->getValue ("Mac" + juce::String (n)));

    EXPECT_TRUE (remembered.contains (macA)) << remembered.joinIntoString (", ");
    EXPECT_TRUE (remembered.contains (macC)) << remembered.joinIntoString (", ");
    EXPECT_FALSE (remembered.contains (macB)) << remembered.joinIntoString (", ");
}
