// Stores move freely between tarn-ctl and the application: a store the tool saves loads through the
// application's store code, and one the application's code writes, the tool loads onto the rack.
// POSIX only: the tool runs with a HOME of the test's own, so its label files stay there.
#include "files/StoreFile.h"
#include "support/RackEmulator.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS

namespace
{
    struct TarnCtlStoreTest : testing::Test
    {
        const juce::String rackA = "127.0.99.11", rackB = "127.0.99.12";
        const juce::String macA = "02:5a:00:00:99:0b", macB = "02:5a:00:00:99:0c";
        juce::TemporaryFile home, store { ".bin" };
        testsupport::RackEmulator emulator;
        juce::String oldHome;

        void SetUp() override
        {
            ASSERT_TRUE (home.getFile().createDirectory());
            oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
            setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
            ASSERT_TRUE (emulator.start ({ "--indicator-rate", "0", "--rack", rackA + ",Stage Left 01", "--mac", macA,
                                           "--rack", rackB + ",Stage Right 02", "--mac", macB }))
                << emulator.failure;
        }

        void TearDown() override
        {
            EXPECT_EQ (emulator.stop(), 0) << emulator.output;
            setenv ("HOME", oldHome.toRawUTF8(), 1);
            home.getFile().deleteRecursively();
        }

        // Runs tarn-ctl to its end; its exit status, with its output in output.
        int tarnCtl (juce::StringArray arguments, juce::String& output)
        {
            arguments.insert (0, testsupport::binDirectory().getChildFile ("tarn-ctl").getFullPathName());
            arguments.add ("--sweep");
            arguments.add ("127.0.99.1");
            testsupport::ChildProgram program;

            if (! program.start (arguments, output))
                return -1;

            while (program.readOutput (output, 120000))
            {
            }

            return program.stop (output);
        }

        // The SettingsCommands (hex) a rack received, in order.
        juce::StringArray settingsCommandsTo (const juce::String& rack) const
        {
            juce::StringArray commands;

            for (const auto& frame : emulator.frames (rack, "in"))
                if (frame.payload.startsWith ("63"))
                    commands.add (frame.payload);

            return commands;
        }

        // A model that holds the two racks in slots 0 and 1, with slot 0 selected, as the application's
        // would once they are connected.
        static void holdRacks (RackModel& model, const juce::String& first, const juce::String& second)
        {
            model.user().texts (0).macAddress = first;
            model.user().texts (1).macAddress = second;
            model.user().selectRack (0);
        }
    };
}

TEST_F (TarnCtlStoreTest, AStoreSavedByTheToolLoadsInTheApplication)
{
    juce::String output;
    ASSERT_EQ (tarnCtl ({ "set", rackB, "ch2.input=mic", "ch2.gain=33", "ch2.name=Snare Top", "ch8.input=di" }, output), 0) << output;
    ASSERT_EQ (tarnCtl ({ "store", "save", store.getFile().getFullPathName(), rackA, rackB }, output), 0) << output;

    EXPECT_TRUE (store.getFile().loadFileAsString().startsWith (StoreFile::header));

    RackModel model;
    holdRacks (model, macB, macA);
    ASSERT_TRUE (StoreFile::load (model, store.getFile(), nullptr));

    EXPECT_EQ (model.rack (0).values[Param::micGain + 1], 13);
    EXPECT_EQ (model.rack (0).channelLabel[1], "Snare Top");
    EXPECT_EQ (model.rack (0).values[Param::inputSelect + 7], 2);
    EXPECT_EQ (model.rack (0).values[Param::front + 7], 1);
    EXPECT_EQ (model.rack (1).channelLabel[1], "Channel 2");

    // Loaded into the slots the tool had them in, the application's writer gives the very same bytes.
    const auto saved = store.getFile().loadFileAsString();
    RackModel again;
    const bool bFirst = saved.indexOf (macB) < saved.indexOf (macA);
    holdRacks (again, bFirst ? macB : macA, bFirst ? macA : macB);
    ASSERT_TRUE (StoreFile::load (again, store.getFile(), nullptr));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (store.getFile().loadFileAsData (bytes));
    EXPECT_TRUE (StoreFile::bytesOf (again) == bytes);
}

TEST_F (TarnCtlStoreTest, AStoreWrittenByTheApplicationLoadsThroughTheTool)
{
    RackModel model;
    holdRacks (model, macA, "");
    model.user().setValue (Param::micGain + 0, 30, 0);
    model.user().setValue (Param::phantom + 0, 1, 0);
    model.user().texts (0).channelLabel[0] = "Lead Vocal";
    ASSERT_TRUE (StoreFile::write (model, store.getFile()));

    juce::String output;
    // Without --yes and without a terminal to ask on, nothing is loaded.
    EXPECT_EQ (tarnCtl ({ "store", "load", store.getFile().getFullPathName(), rackA }, output), 2) << output;
    EXPECT_TRUE (output.contains ("--yes")) << output;
    EXPECT_TRUE (settingsCommandsTo (rackA).isEmpty());

    // The diff shows what the load will do, and sends nothing.
    ASSERT_EQ (tarnCtl ({ "store", "diff", store.getFile().getFullPathName(), rackA, "--json" }, output = {}), 0) << output;
    const auto diff = juce::JSON::parse (output.substring (output.indexOf ("{")));
    EXPECT_TRUE ((bool) diff["phantomOn"]) << output;
    EXPECT_EQ (diff["racks"][0]["mac"].toString(), macA) << output;
    EXPECT_EQ (diff["racks"][0]["texts"][0]["new"].toString(), "Lead Vocal") << output;
    EXPECT_TRUE (settingsCommandsTo (rackA).isEmpty());

    ASSERT_EQ (tarnCtl ({ "store", "load", store.getFile().getFullPathName(), rackA, "--yes" }, output = {}), 0) << output;

    EXPECT_TRUE (settingsCommandsTo (rackA).contains ("63000000" "00000000000100" "1e003c" "000000000000"));

    ASSERT_EQ (tarnCtl ({ "show", rackA, "--json" }, output = {}), 0) << output;
    const auto shown = juce::JSON::parse (output);
    EXPECT_EQ (shown["channels"][0]["name"].toString(), "Lead Vocal");
    EXPECT_EQ ((int) shown["channels"][0]["gain"], 50);
    EXPECT_EQ ((int) shown["channels"][0]["phantom"], 1);

    // A file that is not a store is refused before anything is sent.
    const auto sentBefore = settingsCommandsTo (rackA).size();
    store.getFile().replaceWithText ("not a store\r\n");
    EXPECT_EQ (tarnCtl ({ "store", "load", store.getFile().getFullPathName(), rackA, "--yes" }, output = {}), 2) << output;
    EXPECT_EQ (settingsCommandsTo (rackA).size(), sentBefore);
}

// A phantom lock set through the tool refuses the tool's own set and a store load, and the rack never
// gets a command with that channel's phantom power on. The lock is kept in its file beside the label
// files.
TEST_F (TarnCtlStoreTest, APhantomLockRefusesASetAndAStoreLoad)
{
    juce::String output;
    ASSERT_EQ (tarnCtl ({ "set", rackA, "ch1.input=mic", "ch1.phantomlock=1" }, output), 0) << output;
    EXPECT_EQ (tarnCtl ({ "set", rackA, "ch1.phantom=1" }, output = {}), 2) << output;
    EXPECT_TRUE (output.contains ("phantom is locked off on this channel")) << output;

    const auto lockFile = home.getFile().getChildFile (".config/Tarn/Tarn2260ZARapp/Tarn2260ZARapp.phantomlocks");
    EXPECT_TRUE (lockFile.loadFileAsString().contains (macA + "=1")) << lockFile.getFullPathName();

    RackModel model;
    holdRacks (model, macA, "");
    model.user().setValue (Param::phantom + 0, 1, 0);
    model.user().setValue (Param::phantom + 1, 1, 0);
    ASSERT_TRUE (StoreFile::write (model, store.getFile()));
    ASSERT_EQ (tarnCtl ({ "store", "load", store.getFile().getFullPathName(), rackA, "--yes" }, output = {}), 0) << output;

    // Byte 1 of a channel's SettingsCommand is its channel, byte 9 its phantom power.
    bool channelTwoOn = false;
    for (const auto& command : settingsCommandsTo (rackA))
    {
        EXPECT_FALSE (command.substring (2, 4) == "00" && command.substring (18, 20) == "01") << command;
        channelTwoOn = channelTwoOn || (command.substring (2, 4) == "01" && command.substring (18, 20) == "01");
    }
    EXPECT_TRUE (channelTwoOn);
}

#endif
