// Phantom locks: a locked channel refuses phantom power from every source (a set, the panel's toggle, a
// store load) and nothing is written; a lock follows its rack by MAC address, and its file keeps it.
#include "files/PhantomLockFile.h"
#include "files/StoreDiff.h"
#include "files/StoreFile.h"
#include "model/ControlRules.h"

#include "FileTestSupport.h"
#include "support/ModelSteps.h"

#include <gtest/gtest.h>

namespace
{
    const juce::String ribbonMac = "02:5a:00:00:00:21";

    struct PhantomLockTest : testing::Test
    {
        static constexpr int slot = 3;
        RackModel model;

        void SetUp() override
        {
            model.user().texts (slot).macAddress = ribbonMac;
            model.user().selectRack (slot);
            ASSERT_EQ (ControlRules::setPhantomLock (model, slot, 4, true), "");
            ModelSteps::sendPendingChanges (model, slot);   // whatever the lock wrote counts as sent
        }

        int phantom (int channel) const { return model.rack (slot).values[Param::phantom + channel]; }
    };
}

TEST_F (PhantomLockTest, EveryWayOfSwitchingPhantomOnIsRefusedAndWritesNothing)
{
    EXPECT_EQ (ControlRules::setSwitch (model, slot, Param::phantom + 4, 1), "phantom is locked off on this channel (no phantom)");
    EXPECT_EQ (ControlRules::toggleSwitch (model, slot, Param::phantom + 4), "phantom is locked off on this channel (no phantom)");
    EXPECT_EQ (phantom (4), 0);
    EXPECT_EQ (model.changeFlag (slot, 4), noChange);

    // Switching it off, and the channels beside it, stay free.
    EXPECT_EQ (ControlRules::setSwitch (model, slot, Param::phantom + 4, 0), "");
    EXPECT_EQ (ControlRules::setSwitch (model, slot, Param::phantom + 5, 1), "");
    EXPECT_EQ (phantom (5), 1);

    // A store that has it on leaves it off; the diff shows no phantom turning on for it.
    RackModel stored;
    stored.user().texts (0).macAddress = ribbonMac;
    stored.reports (0).applyReported (Param::phantom + 4, 1);
    stored.reports (0).applyReported (Param::pad + 4, 1);
    const auto bytes = StoreFile::bytesOf (stored);
    const std::string_view store (static_cast<const char*> (bytes.getData()), bytes.getSize());

    const auto diff = StoreDiff::of (model, store);
    EXPECT_FALSE (diff.racks[0].values.empty());
    for (const auto& change : diff.racks[0].values)
        EXPECT_NE (change.parameter, Param::phantom + 4);

    ASSERT_TRUE (StoreFile::loadBytes (model, store, nullptr));
    EXPECT_EQ (phantom (4), 0);
    EXPECT_EQ (model.rack (slot).values[Param::pad + 4], 1);
}

TEST_F (PhantomLockTest, ALockSwitchesPhantomOffFollowsTheMacAndNeedsOne)
{
    ASSERT_EQ (ControlRules::setSwitch (model, slot, Param::phantom + 1, 1), "");
    ASSERT_EQ (ControlRules::setPhantomLock (model, slot, 1, true), "");
    EXPECT_EQ (phantom (1), 0);

    // The same rack in another slot is locked there; the slot it left is free.
    model.user().texts (slot).macAddress = "";
    model.user().texts (6).macAddress = ribbonMac;
    EXPECT_TRUE (ControlRules::isPhantomLocked (model, 6, 4));
    EXPECT_FALSE (ControlRules::isPhantomLocked (model, slot, 4));
    EXPECT_EQ (ControlRules::setPhantomLock (model, slot, 4, true), "the rack has no MAC address to keep the lock by");

    ASSERT_EQ (ControlRules::setPhantomLock (model, 6, 4, false), "");
    EXPECT_FALSE (ControlRules::isPhantomLocked (model, 6, 4));
    EXPECT_TRUE (ControlRules::isPhantomLocked (model, 6, 1));
}

TEST (PhantomLockFile, WritesReadsBackAndSkipsWhatItCannotRead)
{
    PhantomLocks locks;
    locks.setLocked ("02:5a:00:00:00:21", 0, true);
    locks.setLocked ("02:5a:00:00:00:21", 7, true);
    locks.setLocked ("02:5a:00:00:00:22", 3, true);

    const auto bytes = PhantomLockFile::bytesOf (locks);
    EXPECT_EQ (bytes.toString(), "02:5a:00:00:00:21=1,8\r\n02:5a:00:00:00:22=4\r\n");

    TemporaryFolder folder;
    const auto file = PhantomLockFile::in (folder.folder);
    ASSERT_TRUE (PhantomLockFile::write (locks, file));
    EXPECT_EQ (PhantomLockFile::read (file).racks(), locks.racks());

    struct Case { const char* bytes; std::map<juce::String, PhantomLocks::Channels> racks; };
    const Case cases[] = {
        { "", {} },
        { "02:5a:00:00:00:21\r\n=3\r\n", {} },                                    // no "=", no MAC
        { "02:5a:00:00:00:21=0,9,x,-1,2\n", { { "02:5a:00:00:00:21", 0x02 } } },   // only channels 1..8
        { "02:5a:00:00:00:2\xff=1\r\n02:5a:00:00:00:23=5\r\n", { { "02:5a:00:00:00:23", 0x10 } } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PhantomLockFile::fromBytes (c.bytes).racks(), c.racks) << c.bytes;

    EXPECT_TRUE (PhantomLockFile::read (folder.folder.getChildFile ("missing")).racks().empty());
}
