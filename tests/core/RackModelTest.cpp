/*
 * Tests RackModel's three views of shared per-rack state: user edits through user(), rack replies
 * through reports(rack), and sending through worker(rack). The tests cover start and reset values,
 * the parameter-to-flag-slot mapping, the selected-rack guard on user edits, toggle and cycle
 * arithmetic, queued rack actions, how unconfirmed changes treat stale reports, and whether
 * address copies stay whole under a concurrent writer. User edits raise a change flag per slot,
 * and the worker later claims and clears it. While a flag is pending, reports leave that slot
 * alone, so tests flush pending changes before seeding values through reports.
 */
#include "model/RackModel.h"
#include "support/ModelSteps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    // Fixture for tests that need user edits to go through: with no rack selected, every user edit
    // is ignored.
    struct ModelWithRack0 : testing::Test
    {
        RackModel model;
        void SetUp() override { model.user().selectRack (0); }
    };
}

TEST (RackModel, StartValues)
{
    // A fresh model has no rack selected, all values and flags at zero, and every index map at -1.
    RackModel model;

    EXPECT_EQ (model.selectedRack(), noRack);
    EXPECT_EQ (model.rackCount(), 0);
    for (int slot = 0; slot < rackSlotCount; ++slot)
        EXPECT_EQ (model.actionRequested (slot), 0);

    for (int r = 0; r < rackIndexCount; ++r)
    {
        EXPECT_EQ (model.discoveryIndex (r), -1);
        EXPECT_EQ (model.slotOfEntry (r), -1);
        EXPECT_EQ (model.entryOfButton (r), -1);
        EXPECT_TRUE (model.rack (r).address.isEmpty());

        for (int k = 0; k < flagSlotCount; ++k)
            EXPECT_EQ (model.changeFlag (r, k), 0);

        for (int p = 0; p < Param::valueCount; ++p)
            EXPECT_EQ (model.rack (r).values[p], 0);
    }

    // Default labels count channels from 1, so channel index 7 reads "Channel 8"; the noRack entry
    // can be read and holds empty texts.
    EXPECT_EQ (model.rack (0).channelLabel[0], "Channel 1");
    EXPECT_EQ (model.rack (7).channelLabel[7], "Channel 8");
    EXPECT_EQ (model.rack (3).channelNotes[4], "Notes/Comments");
    EXPECT_EQ (model.rack (noRack).channelLabel[0], "");
    EXPECT_EQ (model.rack (noRack).channelNotes[7], "");
}

TEST (RackModel, ResetRestoresStartValuesAfterUse)
{
    RackModel model;
    // Touches every kind of state (selection, value and flag, address, label, saved MAC, signal
    // lamp) so that reset must clear each one.
    model.user().selectRack (2);
    model.user().setValue (Param::micGain + 3, 42, 2);
    model.user().texts (2).address = juce::String ("127.0.0.11");
    model.user().texts (2).channelLabel[1] = "Kick";
    model.user().rememberMac (5, "00:11:22:33:44:55");
    model.reports (2).setSignalLed (4, 2);

    model.reset();

    EXPECT_EQ (model.selectedRack(), noRack);
    EXPECT_EQ (model.rack (2).values[3], 0);
    EXPECT_EQ (model.changeFlag (2, 3), 0);
    EXPECT_TRUE (model.rack (2).address.isEmpty());
    EXPECT_EQ (model.rack (2).channelLabel[1], "Channel 2");
    EXPECT_EQ (model.savedMacAddress (5), "");
    EXPECT_EQ (model.signalLed (2, 4), 0);
}

TEST (RackModel, FlagSlotAndChannelOfEveryIndexRange)
{
    struct Case { int parameter; int flagSlot; };
    // Parameters 0 to 79 map to parameter % 8 (19 gives 3, 61 gives 5), 80 to 93 map to the
    // rack-wide slot 8, and 94 maps back to slot 0; channelOf agrees with flagSlotOf in every
    // case.
    const Case cases[] = {
        { 0, 0 }, { 7, 7 }, { 8, 0 }, { 19, 3 }, { 56 + 5, 5 }, { 79, 7 },
        { 80, 8 }, { 84, 8 }, { 89, 8 }, { 93, 8 }, { 94, 0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (RackModel::flagSlotOf (c.parameter), c.flagSlot) << "parameter " << c.parameter;
        EXPECT_EQ (RackModel::channelOf (c.parameter), c.flagSlot) << "parameter " << c.parameter;
    }
}

TEST (RackModel, OperationsAreRefusedWhileNoRackIsSelected)
{
    RackModel model;
    model.reports (1).applyReported (Param::pad + 2, 0);

    // These edits target rack 1, but the guard tests whether any rack is selected, and none is.
    model.user().toggleValue (Param::pad + 2, 1);
    model.user().cycleValue (Param::inputSelect + 2, 3, 1);
    model.user().setValue (Param::micGain + 2, 30, 1);
    model.user().setValue (Param::mono, 1, noRack);

    EXPECT_EQ (model.rack (1).values[Param::pad + 2], 0);
    EXPECT_EQ (model.rack (1).values[Param::inputSelect + 2], 0);
    EXPECT_EQ (model.rack (1).values[Param::micGain + 2], 0);
    EXPECT_EQ (model.rack (noRack).values[Param::mono], 0);

    for (int r = 0; r < rackIndexCount; ++r)
        for (int k = 0; k < flagSlotCount; ++k)
            EXPECT_EQ (model.changeFlag (r, k), 0);
}

TEST_F (ModelWithRack0, GuardLooksAtSelectedRackNotAtTheGivenRack)
{
    // A rack is selected, so a write to another slot goes through.
    model.user().setValue (Param::micGain + 1, 12, 5);
    EXPECT_EQ (model.rack (5).values[1], 12);
    EXPECT_EQ (model.changeFlag (5, 1), 1);
}

TEST_F (ModelWithRack0, ToggleValue)
{
    struct Case { int before; int after; };
    // Zero and negative values become 1, and any positive value becomes 0.
    const Case cases[] = { { 0, 1 }, { -1, 1 }, { -128, 1 }, { 1, 0 }, { 2, 0 }, { 255, 0 } };

    for (const auto& c : cases)
    {
        // Flushes the previous iteration's pending change; otherwise the report below would be
        // kept out and would not seed the value.
        ModelSteps::sendPendingChanges (model, 0);
        model.reports (0).applyReported (Param::phantom + 4, c.before);
        model.user().toggleValue (Param::phantom + 4, 0);
        EXPECT_EQ (model.rack (0).values[Param::phantom + 4], c.after) << "from " << c.before;
        EXPECT_EQ (model.changeFlag (0, 4), 1);
    }
}

TEST_F (ModelWithRack0, CycleValue)
{
    struct Case { int before; int count; int after; };
    // The next value is before + 1, or 0 once that reaches count: 2 with count 3 gives 0, 5 gives
    // 0, and -4 gives -3.
    const Case cases[] = { { 0, 3, 1 }, { 1, 3, 2 }, { 2, 3, 0 }, { 5, 3, 0 }, { -4, 3, -3 }, { 13, 15, 14 }, { 14, 15, 0 } };

    for (const auto& c : cases)
    {
        ModelSteps::sendPendingChanges (model, 0);
        model.reports (0).applyReported (Param::inputSelect + 6, c.before);
        model.user().cycleValue (Param::inputSelect + 6, c.count, 0);
        EXPECT_EQ (model.rack (0).values[Param::inputSelect + 6], c.after) << "from " << c.before;
    }

    EXPECT_EQ (model.changeFlag (0, 6), 1);
}

TEST_F (ModelWithRack0, SetValueMarksTheFlagOfItsParameter)
{
    // Routing is rack-wide, so it raises the rack-wide flag rather than a channel flag.
    model.user().setValue (Param::headphoneRouting, 0x0400, 0);
    EXPECT_EQ (model.rack (0).values[Param::headphoneRouting], 0x0400);
    EXPECT_EQ (model.changeFlag (0, rackWideFlag), 1);

    // Writing the same value 0 still raises the flag; the spare parameter maps to slot 0.
    model.user().setValue (Param::spare, 0, 0);
    EXPECT_EQ (model.changeFlag (0, 0), 1);
}

// A rack action goes to the rack selected when its button was pressed, even when another rack is
// selected before that rack's worker takes it.
TEST_F (ModelWithRack0, AnActionGoesToTheRackSelectedWhenPressed)
{
    model.user().requestAction (0, 2);
    model.user().selectRack (3);

    // Rack 3 has no action queued; rack 0's action is handed out once, and the next take returns
    // 0.
    EXPECT_EQ (model.worker (3).takeAction(), 0);
    EXPECT_EQ (model.worker (0).takeAction(), 2);
    EXPECT_EQ (model.worker (0).takeAction(), 0);
}

// A sent change stays until a report taken after its command: a report the rack took before (the
// answer to an earlier poll, on its way while the command left) is stale and changes nothing; the first
// later one stands, whether it shows the sent value or the rack's own.
TEST_F (ModelWithRack0, StaleReportsLeaveASentChangeAndTheFirstLaterOneStands)
{
    constexpr int gain = Param::micGain + 3;
    const struct { const char* name; int later; } cases[] = {
        { "the rack took the value", 44 },
        { "the rack decided otherwise", 40 },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        auto reports = model.reports (0);
        auto worker = model.worker (0);

        // One report of channel 3 (a poll's) is on its way when the change is sent.
        model.user().setValue (gain, 44, 0);
        // Adding one to channel 3's count makes the worker treat one more channel 3 report as
        // already on its way, so the first report counted afterwards is stale.
        auto reportsBefore = worker.stateReportCounts();
        ++reportsBefore[3];
        // The no-op send still claims the change; sendFirstChange returns the slot it sent, here
        // channel 3.
        EXPECT_EQ (RackProtocol::sendFirstChange (worker, reportsBefore, [] (int, const RackProtocol::Command&) {}), 3);
        EXPECT_TRUE (model.isUnconfirmed (0, 3));

        // applyReported returns false for the stale report and leaves the sent 44 in place; it is
        // counted only after it is applied.
        EXPECT_FALSE (reports.applyReported (gain, 5));
        reports.countStateReport (3);
        EXPECT_EQ (model.rack (0).values[gain], 44);
        EXPECT_TRUE (model.isUnconfirmed (0, 3));

        // The first report after the stale one stands whatever its value, and it clears the
        // unconfirmed state.
        EXPECT_TRUE (reports.applyReported (gain, k.later));
        reports.countStateReport (3);
        EXPECT_EQ (model.rack (0).values[gain], k.later);
        EXPECT_FALSE (model.isUnconfirmed (0, 3));

        // Confirmed: reports apply as before.
        EXPECT_TRUE (reports.applyReported (gain, 7));
        EXPECT_EQ (model.rack (0).values[gain], 7);
    }
}

// An unconfirmed change is sent again after a reconnect; a confirmed one is not.
TEST_F (ModelWithRack0, UnconfirmedChangesAreMarkedForSendingAgain)
{
    auto worker = model.worker (0);
    model.user().setValue (Param::mono, 1, 0);
    model.user().setValue (Param::phantom + 2, 1, 0);
    // Both changes go out unconfirmed; the following report confirms only channel 2.
    ModelSteps::sendPendingChanges (model, 0);
    model.reports (0).applyReported (Param::phantom + 2, 1);

    // Only the rack-wide change, still unconfirmed, goes back to pending.
    worker.resendUnconfirmed();
    EXPECT_EQ (model.changeFlag (0, rackWideFlag), changePending);
    EXPECT_EQ (model.changeFlag (0, 2), noChange);
}

TEST_F (ModelWithRack0, ValueOfReadsTheSelectedRack)
{
    model.reports (0).applyReported (Param::lineGain + 2, 33);
    model.reports (3).applyReported (Param::lineGain + 2, 7);
    // valueOf reads the selected rack (0 here), not the last rack a report wrote.
    EXPECT_EQ (model.valueOf (Param::lineGain + 2), 33);

    model.user().selectRack (3);
    EXPECT_EQ (model.valueOf (Param::lineGain + 2), 7);

    model.reports (3).applyReported (Param::spare, 0);
    EXPECT_EQ (model.valueOf (Param::spare), 0);
    // Indices 95 and -1 read as 0.
    EXPECT_EQ (model.valueOf (95), 0);
    EXPECT_EQ (model.valueOf (-1), 0);

    // With noRack selected, valueOf reads the noRack entry, which reports can still write.
    model.user().selectRack (noRack);
    model.reports (noRack).applyReported (Param::mono, 1);
    EXPECT_EQ (model.valueOf (Param::mono), 1);
}

// The message thread assigns a slot's address while the slot's worker copies it: every copy must be
// one of the complete texts ever assigned.
TEST (RackModel, AddressCopiesAreAlwaysComplete)
{
    RackModel model;
    // Texts of different lengths, the empty one included, so that a copy taken mid-assignment
    // would fail to match any of them.
    const juce::String texts[] = { "127.0.0.11", "198.18.255.254", "10.1.2.3", "" };
    std::atomic<bool> done { false };

    std::thread writer ([&] {
        for (int i = 0; i < 200000; ++i)
            model.user().texts (4).address = texts[i % 4];
        done = true;
    });

    long copies = 0;
    // Keeps copying until the writer finishes and at least 1000 copies are taken, so the check
    // runs even if the writer ends early.
    while (! done || copies < 1000)
    {
        const juce::String copy = model.rack (4).address;
        ASSERT_TRUE (copy == texts[0] || copy == texts[1] || copy == texts[2] || copy == texts[3])
            << copy.toStdString();
        ++copies;
    }

    // Joined before the model goes out of scope, since the writer holds a reference to it.
    writer.join();
}
