#pragma once

#include "model/RackModel.h"
#include "platform/Outcome.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Every byte of the rack control link: the identification block the application sends first on a new
// connection, the four 20-byte commands built from the model, and the decoding of a rack's replies
// into the model. Pure functions of their inputs; the connection and the worker do the sending.
namespace RackProtocol
{
    constexpr std::uint32_t frameMagic = 0x00000B38;
    constexpr int controlPort = 51001;
    constexpr int connectTimeoutMs = 2000;

    constexpr std::size_t identificationBlockSize = 40;
    constexpr std::size_t commandSize = 20;
    constexpr std::size_t stateReportSize = 14;
    constexpr std::size_t indicatorReportSize = 3;

    enum CommandCode : std::uint8_t
    {
        settingsCode = 99,
        startCode = 100,
        pollCode = 101,
        actionCode = 102
    };

    using IdentificationBlock = std::array<std::uint8_t, identificationBlockSize>;
    using Command = std::array<std::uint8_t, commandSize>;

    // Version 1.14 as a little-endian double, the application name and the cut company name.
    IdentificationBlock makeIdentificationBlock();

    // SettingsCommand for channel 0..7 of a rack, or its rack-wide settings for rackWideFlag, from the
    // rack's values as they stand now. Each value byte is the low 8 bits of the model's value.
    Command makeSettingsCommand (const RackModel&, int rack, int flagSlot);

    // The SettingsCommand as makeSettingsCommand builds it, from values read once. It fails when one of
    // them is outside its range (ControlRules::highestValue), with the first such value as the reason
    // ("parameter 3 holds 236, outside 0..50"): that command must not reach the rack, and
    // sendFirstChange says so in one line on stderr.
    Outcome<Command> makeCheckedSettingsCommand (const RackModel&, int rack, int flagSlot);

    // Sends the worker's first pending change (channels 0..7 before the rack-wide settings): claims it,
    // builds its SettingsCommand from the values as they stand after the claim, hands it to
    // send (flagSlot, command), and releases the change as unconfirmed (see
    // RackModel::WorkerSide::sendChange). reportsBefore gives, per flag slot, the number of its reports
    // the rack sends before it takes the command. The flag slot sent, or nothing when no change was
    // sent (none pending, or an edit began while the first one was built: it goes out next). A change
    // whose command would carry a value outside its range is released unsent, and the next one tried.
    template <typename Send>
    std::optional<int> sendFirstChange (RackModel::WorkerSide& worker, const RackModel::ReportCounts& reportsBefore, Send&& send)
    {
        for (int flagSlot = 0; flagSlot <= rackWideFlag; ++flagSlot)
        {
            struct
            {
                RackModel::WorkerSide& worker;
                Send& deliver;
                const int flagSlot;
                Command command {};

                bool build()
                {
                    const auto checked = makeCheckedSettingsCommand (worker.state(), worker.slotIndex(), flagSlot);

                    checked.logIfFailed ("a settings command for slot " + juce::String (worker.slotIndex()) + " was not sent");
                    command = checked ? *checked : Command {};
                    return checked.ok();
                }
                void send() { deliver (flagSlot, command); }
            } settings { worker, send, flagSlot };

            if (worker.sendChange (flagSlot, reportsBefore[(size_t) flagSlot], settings))
                return flagSlot;
        }

        return std::nullopt;
    }

    Command makeStartCommand();
    Command makePollCommand();
    Command makeActionCommand (int action);

    // The StateReports a rack sends in answer to a command, as a set of flag slots (bit k: one report
    // of channel k, bit rackWideFlag: one of the rack-wide settings): every flag slot for a start or a
    // poll, the command's own for a SettingsCommand, the rack-wide one for an action. Reports arrive in
    // the order the rack takes the commands, so counting these tells a report taken before a command
    // from one taken after it. A rack that answers with fewer reports only makes a confirmation wait
    // for a later poll's.
    std::uint16_t reportsAnswering (const Command&);

    // Applies one reply payload to a rack's part of the model. Replies are told apart by length
    // alone: a 14-byte StateReport, a 3-byte IndicatorReport; anything else (the 1-byte AckNotice
    // included) is ignored. A StateReport for a channel (or the rack-wide settings) whose change flag
    // is set (pending or being sent) is ignored as well: the change wins, and the rack's answer to it
    // comes next. A report taken before an unconfirmed command of its flag slot is ignored too, and
    // the first taken after it confirms it. A user's change made while a report is being applied is not
    // overwritten by it (see RackModel). A report never touches a change flag.
    void applyReply (const std::uint8_t* payload, std::size_t size, RackModel::ReportSide);
}
