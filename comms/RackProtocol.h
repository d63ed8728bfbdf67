#pragma once

#include "model/RackModel.h"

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

    // Why the SettingsCommand of a channel (or of the rack-wide settings) must not be sent: the first of
    // its values outside its range (ControlRules::highestValue), as "parameter 3 holds 236, outside
    // 0..50"; an empty text when every value is within its range.
    juce::String valueOutOfRange (const RackModel&, int rack, int flagSlot);

    // The worker's first pending change (channels 0..7 before the rack-wide settings), claimed (see
    // RackModel::WorkerSide::claimChange) and its SettingsCommand built from the values as they stand
    // now. The worker sends the command, then releases the change. Nothing when no change is pending,
    // or when the command would carry a value outside its range: that change is then released unsent,
    // and one line on stderr says so.
    struct ClaimedChange
    {
        int flagSlot;
        Command command;
    };

    std::optional<ClaimedChange> claimFirstChange (RackModel::WorkerSide&);

    Command makeStartCommand();
    Command makePollCommand();
    Command makeActionCommand (int action);

    // Applies one reply payload to a rack's part of the model. Replies are told apart by length
    // alone: a 14-byte StateReport, a 3-byte IndicatorReport; anything else (the 1-byte AckNotice
    // included) is ignored. A StateReport for a channel (or the rack-wide settings) whose change flag
    // is set (pending or being sent) is ignored as well: the change wins, and the rack's answer to it
    // comes next. A user's change made while a report is being applied is not overwritten by it (see
    // RackModel). A report never touches a change flag.
    void applyReply (const std::uint8_t* payload, std::size_t size, RackModel::ReportSide);
}
