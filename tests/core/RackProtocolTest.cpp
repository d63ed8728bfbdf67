#include "support/ModelSteps.h"
#include "comms/RackProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    Bytes fromHex (const std::string& hex)
    {
        Bytes bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back ((std::uint8_t) std::stoi (hex.substr (i, 2), nullptr, 16));
        return bytes;
    }

    template <typename Container>
    std::string toHex (const Container& bytes)
    {
        return juce::String::toHexString (bytes.data(), (int) bytes.size(), 0).toStdString();
    }

    void apply (RackModel& model, int rack, const std::string& hex)
    {
        const auto bytes = fromHex (hex);
        RackProtocol::applyReply (bytes.data(), bytes.size(), model.reports (rack));
    }

    // Everything a reply may write for one rack: values, change flags and signal lamps.
    std::vector<int> snapshot (const RackModel& model, int rack)
    {
        std::vector<int> state;
        for (const auto& v : model.rack (rack).values)
            state.push_back (v);
        for (int k = 0; k < flagSlotCount; ++k)
            state.push_back (model.changeFlag (rack, k));
        for (int c = 0; c < channelCount; ++c)
            state.push_back (model.signalLed (rack, c));
        return state;
    }

    constexpr int rack = 3;

    // Gives every value of the rack a distinct non-zero start, so that a stray write shows.
    void fillDistinct (RackModel& model, int r)
    {
        for (int p = 0; p < Param::valueCount; ++p)
            model.reports (r).applyReported (p, 1000 + p);
    }
}

// The byte examples of the protocol, both directions, as one table: wire bytes on one side, model
// values (or signal lamps) on the other.
TEST (RackProtocol, ByteExamples)
{
    enum class Direction { command, reply };

    struct Example
    {
        const char* name;
        Direction direction;
        int flagSlot; // for commands
        std::vector<std::pair<int, int>> values;
        std::string hex;
        std::vector<int> leds; // for indicator replies: the eight lamps after decoding
    };

    const std::vector<Example> examples = {
        { "channel 3: mic 50, line 0, DI 30, input 2, every switch on", Direction::command, 3,
          { { Param::micGain + 3, 50 }, { Param::lineGain + 3, 0 }, { Param::diGain + 3, 30 },
            { Param::inputSelect + 3, 2 }, { Param::filter + 3, 1 }, { Param::front + 3, 1 }, { Param::lowZ + 3, 1 },
            { Param::pad + 3, 1 }, { Param::phantom + 3, 1 }, { Param::phase + 3, 1 } },
          "6303000001010201010101" "32" "00" "5a" "000000000000", {} },
        { "channel 6: every field its own value", Direction::command, 6,
          { { Param::filter + 6, 1 }, { Param::front + 6, 0 }, { Param::inputSelect + 6, 2 }, { Param::lowZ + 6, 1 },
            { Param::pad + 6, 0 }, { Param::phantom + 6, 1 }, { Param::phase + 6, 0 }, { Param::micGain + 6, 37 },
            { Param::lineGain + 6, 21 }, { Param::diGain + 6, 11 } },
          "63060000" "01000201000100" "25" "15" "47" "000000000000", {} },
        { "rack-wide: routing 0x0400, lock, mono, headphone step 14", Direction::command, rackWideFlag,
          { { Param::headphoneRouting, 0x0400 }, { Param::unitLock, 1 }, { Param::mono, 1 },
            { Param::headphoneSourceStep, 14 }, { Param::sampleRate, 5 }, { Param::power, 1 }, { Param::usb, 1 },
            { Param::dante, 1 }, { Param::commsConnected, 1 }, { Param::rackMode2, 1 }, { Param::adat, 1 } },
          "6308" "00" "01" "000000" "01" "0000" "0e" "00" "04" "00000000000000", {} },
        { "a value of -1 is sent as 0xFF (DI gain -1 as 59)", Direction::command, 0,
          { { Param::micGain, -1 }, { Param::diGain, -1 } },
          "63000000" "00000000000000" "ff" "00" "3b" "000000000000", {} },
        { "a report byte 0xFF is stored as -1", Direction::reply, 0,
          { { Param::micGain + 1, -1 }, { Param::diGain + 1, -1 }, { Param::filter + 1, 0 } },
          "0001" "0000" "00000000000000" "ff" "00" "ff", {} },
        { "DI gain is stored as reported (60 is not taken off)", Direction::reply, 0,
          { { Param::diGain + 2, 90 }, { Param::micGain + 2, 50 }, { Param::inputSelect + 2, 2 } },
          "0002" "0000" "00000200000000" "32" "00" "5a", {} },
        { "indicator 00 80 01: channel 0 green, channel 7 red", Direction::reply, 0, {},
          "008001", { 1, 0, 0, 0, 0, 0, 0, 2 } },
        { "indicator 00 FF FF: all red", Direction::reply, 0, {}, "00ffff", { 2, 2, 2, 2, 2, 2, 2, 2 } },
        { "indicator 00 FF 00: all green", Direction::reply, 0, {}, "00ff00", { 1, 1, 1, 1, 1, 1, 1, 1 } },
    };

    for (const auto& example : examples)
    {
        SCOPED_TRACE (example.name);
        RackModel model;

        if (example.direction == Direction::command)
        {
            for (const auto& [parameter, value] : example.values)
                model.reports (rack).applyReported (parameter, value);

            EXPECT_EQ (toHex (RackProtocol::makeSettingsCommand (model, rack, example.flagSlot)), example.hex);
            continue;
        }

        for (int c = 0; c < channelCount; ++c)
            model.reports (rack).setSignalLed (c, 1);

        apply (model, rack, example.hex);

        for (const auto& [parameter, value] : example.values)
            EXPECT_EQ (model.rack (rack).values[parameter], value) << "parameter " << parameter;

        for (size_t channel = 0; channel < example.leds.size(); ++channel)
            EXPECT_EQ (model.signalLed (rack, channel), example.leds[channel]) << "channel " << channel;
    }
}

TEST (RackProtocol, IdentificationBlockAndFixedCommands)
{
    EXPECT_EQ (toHex (RackProtocol::makeIdentificationBlock()),
               "3d0ad7a3703df23f" "0000000000" "5461726e323236305a4152617070" "0000" "4f7262205461726e204c74");

    EXPECT_EQ (toHex (RackProtocol::makeStartCommand()), "64" + std::string (38, '0'));
    EXPECT_EQ (toHex (RackProtocol::makePollCommand()), "65" + std::string (38, '0'));
    EXPECT_EQ (toHex (RackProtocol::makeActionCommand (1)), "6601" + std::string (36, '0'));
    EXPECT_EQ (toHex (RackProtocol::makeActionCommand (2)), "6602" + std::string (36, '0'));
}

TEST (RackProtocol, ChannelReportStoresEveryFieldSignExtended)
{
    RackModel model;
    fillDistinct (model, rack);
    apply (model, rack, "aa05" "eeee" "01" "00" "02" "01" "80" "7f" "fe" "2d" "28" "1e");

    const std::pair<int, int> expected[] = {
        { Param::filter + 5, 1 }, { Param::front + 5, 0 }, { Param::inputSelect + 5, 2 }, { Param::lowZ + 5, 1 },
        { Param::pad + 5, -128 }, { Param::phantom + 5, 127 }, { Param::phase + 5, -2 }, { Param::micGain + 5, 45 },
        { Param::lineGain + 5, 40 }, { Param::diGain + 5, 30 },
    };

    for (const auto& [parameter, value] : expected)
        EXPECT_EQ (model.rack (rack).values[parameter], value) << "parameter " << parameter;

    // Nothing but channel 5's ten values changed.
    int changed = 0;
    for (int p = 0; p < Param::valueCount; ++p)
        changed += model.rack (rack).values[p] != 1000 + p ? 1 : 0;
    EXPECT_EQ (changed, 10);
}

TEST (RackProtocol, RackWideReport)
{
    RackModel model;
    fillDistinct (model, rack);
    apply (model, rack, "0008" "aaaa" "fe" "01" "02" "01" "05" "01" "bb" "ff" "ff" "cc");

    auto& v = model.rack (rack).values;
    EXPECT_EQ (v[Param::usb], -2);
    EXPECT_EQ (v[Param::dante], 1);
    EXPECT_EQ (v[Param::adat], 0);
    EXPECT_EQ (v[Param::rackMode1], 0);
    EXPECT_EQ (v[Param::rackMode2], 1);
    EXPECT_EQ (v[Param::rackMode3], 0);
    EXPECT_EQ (v[Param::mono], 1);
    EXPECT_EQ (v[Param::sampleRate], 5);
    EXPECT_EQ (v[Param::syncSource], 1);
    EXPECT_EQ (v[Param::headphoneRouting], 65535);

    // Not reported: the application's own settings and the connection state stay as they were.
    for (int p : { (int) Param::headphoneSourceStep, (int) Param::power, (int) Param::commsConnected,
                   (int) Param::unitLock, (int) Param::spare, (int) Param::micGain })
        EXPECT_EQ (v[p], 1000 + p) << "parameter " << p;
}

TEST (RackProtocol, RackWideReportWritesCompleteSets)
{
    struct Case { const char* byte5; const char* byte6; const char* byte9; int dante, adat, mode1, mode2, mode3, sync; };
    const Case cases[] = {
        { "01", "01", "01", 1, 0, 1, 0, 0, 1 },
        { "02", "03", "00", 0, 1, 0, 0, 1, 0 },
        { "03", "00", "02", 0, 0, 0, 0, 0, 0 },
        { "00", "04", "ff", 0, 0, 0, 0, 0, 0 },
        { "ff", "ff", "01", 0, 0, 0, 0, 0, 1 },
    };

    RackModel model;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("byte 5 = ") + c.byte5 + ", byte 6 = " + c.byte6);
        apply (model, rack, std::string ("00080000" "00") + c.byte5 + c.byte6 + "0000" + c.byte9 + "00000000");

        auto& v = model.rack (rack).values;
        EXPECT_EQ (v[Param::dante], c.dante);
        EXPECT_EQ (v[Param::adat], c.adat);
        EXPECT_EQ (v[Param::rackMode1], c.mode1);
        EXPECT_EQ (v[Param::rackMode2], c.mode2);
        EXPECT_EQ (v[Param::rackMode3], c.mode3);
        EXPECT_EQ (v[Param::syncSource], c.sync);
    }
}

TEST (RackProtocol, RepliesOfOtherLengthsAndChannelsChangeNothing)
{
    const std::string channel0Report = "0000" "0000" "7f7f7f7f7f7f7f7f7f7f";
    const std::vector<std::string> ignored = {
        "",                                       // 0 bytes
        "06",                                     // AckNotice
        "0000",                                   // 2 bytes
        channel0Report.substr (0, 26),            // 13 bytes
        channel0Report + "7f",                    // 15 bytes
        channel0Report + std::string (52, '7'),   // 40 bytes
        channel0Report + std::string (170, '7'),  // 99 bytes
        channel0Report + std::string (172, '7'),  // 100 bytes
        channel0Report + std::string (572, '7'),  // 300 bytes
        "0009" "0000" "7f7f7f7f7f7f7f7f7f7f",     // channel 9
        "0080" "0000" "7f7f7f7f7f7f7f7f7f7f",     // channel 0x80
        "00ff" "0000" "7f7f7f7f7f7f7f7f7f7f",     // channel 0xFF
    };

    RackModel model;
    fillDistinct (model, rack);
    model.reports (rack).setSignalLed (4, 2);
    const auto before = snapshot (model, rack);

    for (const auto& hex : ignored)
    {
        apply (model, rack, hex);
        EXPECT_EQ (snapshot (model, rack), before) << hex.size() / 2 << " bytes: " << hex;
    }
}

// A report for a channel (or the rack-wide settings) whose change is still waiting to be sent leaves
// that change alone; every other report is applied and no report touches a flag.
TEST (RackProtocol, ReportNeverCancelsAPendingChange)
{
    RackModel model;
    model.user().selectRack (rack);
    model.user().setValue (Param::micGain + 2, 44, rack);      // the user's change, not yet sent
    model.user().setValue (Param::mono, 1, rack);

    apply (model, rack, "0002" "0000" "00000000000000" "0a" "00" "00");      // channel 2: mic 10
    apply (model, rack, "0008" "0000" "000000" "00" "0000" "00000000");     // rack-wide: mono 0
    apply (model, rack, "0004" "0000" "00000000000000" "0b" "00" "00");      // channel 4: mic 11

    EXPECT_EQ (model.rack (rack).values[Param::micGain + 2], 44);
    EXPECT_EQ (model.changeFlag (rack, 2), 1);
    EXPECT_EQ (model.rack (rack).values[Param::mono], 1);
    EXPECT_EQ (model.changeFlag (rack, rackWideFlag), 1);
    EXPECT_EQ (model.rack (rack).values[Param::micGain + 4], 11);
    EXPECT_EQ (model.changeFlag (rack, 4), 0);

    // Once the change has gone out (the worker clears the flag after the send), the rack's answer wins.
    ASSERT_TRUE (ModelSteps::sendChange (model, rack, 2));
    apply (model, rack, "0002" "0000" "00000000000000" "2c" "00" "00");
    EXPECT_EQ (model.rack (rack).values[Param::micGain + 2], 44);
    apply (model, rack, "0002" "0000" "00000000000000" "0a" "00" "00");
    EXPECT_EQ (model.rack (rack).values[Param::micGain + 2], 10);
    EXPECT_EQ (model.changeFlag (rack, rackWideFlag), 1);
}

// The worker claims a change before it reads the values and releases it after the send: reports
// stay out of the channel in between, and a change made in between is still pending afterwards.
TEST (RackProtocol, AChangeBeingSentKeepsReportsOutUntilReleased)
{
    RackModel model;
    model.user().selectRack (rack);
    model.user().setValue (Param::micGain + 2, 44, rack);
    model.user().setValue (Param::mono, 1, rack);

    auto worker = model.worker (rack);
    const auto noReportsOnTheirWay = worker.stateReportCounts();
    RackProtocol::Command sent {};

    auto sentSlot = RackProtocol::sendFirstChange (worker, noReportsOnTheirWay, [&] (int, const RackProtocol::Command& command) {
        sent = command;
        EXPECT_EQ (model.changeFlag (rack, 2), changeBeingSent);
        apply (model, rack, "0002" "0000" "00000000000000" "0a" "00" "00");
        EXPECT_EQ (model.rack (rack).values[Param::micGain + 2], 44);
    });
    EXPECT_EQ (sentSlot, 2);
    EXPECT_EQ (sent[11], 44);
    EXPECT_EQ (model.changeFlag (rack, 2), 0);

    // The next report was taken after the command: it stands.
    apply (model, rack, "0002" "0000" "00000000000000" "0a" "00" "00");
    EXPECT_EQ (model.rack (rack).values[Param::micGain + 2], 10);

    // The rack-wide change comes next; a new change made while it is being sent stays pending.
    sentSlot = RackProtocol::sendFirstChange (worker, noReportsOnTheirWay, [&] (int, const RackProtocol::Command&) {
        model.user().setValue (Param::mono, 0, rack);
    });
    EXPECT_EQ (sentSlot, rackWideFlag);
    EXPECT_EQ (model.changeFlag (rack, rackWideFlag), 1);

    sentSlot = RackProtocol::sendFirstChange (worker, noReportsOnTheirWay, [&] (int, const RackProtocol::Command& command) { sent = command; });
    EXPECT_EQ (sentSlot, rackWideFlag);
    EXPECT_EQ (sent[7], 0);
    EXPECT_FALSE (ModelSteps::sendFirstChange (model, rack).has_value());
}

// A command is built only from values within their ranges: one out of range (a rack's report, a file,
// a rule that let it through) drops that change unsent, and the next change goes out as usual. The
// boundaries themselves are sent.
TEST (RackProtocol, ACommandWithAValueOutOfItsRangeIsNotSent)
{
    struct Case { int parameter; int value; bool sent; };

    const Case cases[] = {
        { Param::micGain + 1, 236, false }, { Param::micGain + 1, 50, true },  { Param::micGain + 1, 51, false },
        { Param::micGain + 1, 256, false }, { Param::micGain + 1, -1, false }, { Param::lineGain + 1, 41, false },
        { Param::diGain + 1, 30, true },    { Param::diGain + 1, 31, false },  { Param::inputSelect + 1, 2, true },
        { Param::inputSelect + 1, 3, false }, { Param::phantom + 1, 2, false }, { Param::filter + 1, -2147483647 - 1, false },
        { Param::unitLock, 72, false },     { Param::mono, 2, false },         { Param::headphoneSourceStep, 14, true },
        { Param::headphoneSourceStep, 15, false }, { Param::headphoneRouting, 0xFFFF, true },
        { Param::headphoneRouting, 0x10000, false }, { Param::sampleRate, 99, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameter) + " = " + juce::String (c.value));
        RackModel model;
        model.user().selectRack (rack);
        const int flagSlot = RackModel::flagSlotOf (c.parameter);
        const int otherSlot = flagSlot == rackWideFlag ? 0 : rackWideFlag;
        model.user().setValue (c.parameter, c.value, rack);
        model.user().setValue (otherSlot == rackWideFlag ? Param::mono : Param::micGain, 0, rack);

        EXPECT_EQ (RackProtocol::makeCheckedSettingsCommand (model, rack, flagSlot).ok(), c.sent);

        // Every change is claimed once; only those within range go out as commands.
        auto worker = model.worker (rack);
        const auto reportsBefore = worker.stateReportCounts();
        std::vector<int> sent;
        const auto record = [&] (int slot, const RackProtocol::Command&) { sent.push_back (slot); };

        for (int sends = 0; sends < 2; ++sends)
            RackProtocol::sendFirstChange (worker, reportsBefore, record);

        EXPECT_FALSE (RackProtocol::sendFirstChange (worker, reportsBefore, record).has_value());
        const auto expected = c.sent ? std::vector<int> { std::min (flagSlot, otherSlot), std::max (flagSlot, otherSlot) }
                                     : std::vector<int> { otherSlot };

        EXPECT_EQ (sent, expected);
        EXPECT_EQ (model.changeFlag (rack, flagSlot), noChange);
    }
}

// A reading thread applies an old report of a channel over and over while the user changes that
// channel again and again: every command the worker then builds must carry the user's value. (Were a
// report's fields written after only one look at the flag, a report under way when the user changes
// the value would undo the change before it is sent.)
TEST (RackProtocol, ReportsAppliedMeanwhileNeverUndoAChange)
{
    RackModel model;
    model.user().selectRack (rack);
    const auto oldReport = fromHex ("0003" "0000" "00000000000000" "07" "07" "07");  // mic gain 7
    std::atomic<bool> stop { false };

    std::thread reader ([&] {
        while (! stop)
            RackProtocol::applyReply (oldReport.data(), oldReport.size(), model.reports (rack));
    });

    const auto pause = [] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (2);
        while (std::chrono::steady_clock::now() < until)
        {
        }
    };

    int undone = 0;
    auto worker = model.worker (rack);

    for (int i = 0; i < 20000; ++i)
    {
        const int gain = 10 + i % 40;
        model.user().setValue (Param::micGain + 3, gain, rack);
        pause();    // a report that was under way lands now

        // Every report of the reading thread counts as taken after the command: they stand.
        const auto sentSlot = RackProtocol::sendFirstChange (worker, {}, [&] (int, const RackProtocol::Command& command) {
            undone += command[11] != gain ? 1 : 0;
        });
        ASSERT_TRUE (sentSlot.has_value());
        pause();    // the old report is applied again
    }

    stop = true;
    reader.join();
    EXPECT_EQ (undone, 0);
}

TEST (RackProtocol, RepliesWriteOnlyTheirOwnRack)
{
    RackModel model;
    apply (model, 5, "0001" "0000" "01010101010101" "01" "01" "01");
    apply (model, 5, "00ffff");

    for (int r = 0; r < rackIndexCount; ++r)
    {
        if (r == 5)
            continue;

        for (int p = 0; p < Param::valueCount; ++p)
            ASSERT_EQ (model.rack (r).values[p], 0) << "rack " << r << " parameter " << p;
        for (int c = 0; c < channelCount; ++c)
            ASSERT_EQ (model.signalLed (r, c), 0) << "rack " << r;
    }
}
