/*
 * Turns the model's values into the 20-byte commands a rack takes, and a rack's replies back into
 * the model. A SettingsCommand is built in stages: carriedValues reads one flag slot's values once
 * into a snapshot, checkRanges may test that snapshot, and encode lays it into bytes at the
 * channelBytes or rack-wide offsets. applyReply runs the other way: it picks a decoder by payload
 * length and feeds each decoded value to ReportSide. reportsAnswering tells the worker how many
 * StateReports each command brings back, and applyStateReport counts each report that arrives, so
 * the two counts can be compared.
 */
#include "comms/RackProtocol.h"

#include "model/ControlRules.h"

#include <cstring>
#include <iterator>
#include <utility>

namespace RackProtocol
{
    namespace
    {
        // Byte offset of each channel control in a channel SettingsCommand and StateReport (the two
        // share the layout; only the DI gain differs: sent plus 60, reported as it is).
        struct ChannelByte
        {
            std::size_t offset;
            int parameterBase;
        };

        // Order matters: encode and applyChannelReport walk this table by index, and carriedValues
        // stores a channel's values in the same order, so the i-th carried value lands at the i-th
        // offset.
        constexpr ChannelByte channelBytes[] = {
            { 4, Param::filter },
            { 5, Param::front },
            { 6, Param::inputSelect },
            { 7, Param::lowZ },
            { 8, Param::pad },
            { 9, Param::phantom },
            { 10, Param::phase },
            { 11, Param::micGain },
            { 12, Param::lineGain },
            { 13, Param::diGain },
        };

        // For example, a DI gain of 10 in the model goes out as byte 70, while a report byte of 10
        // is applied as 10.
        constexpr int diGainOffsetOnTheWire = 60;

        // Rack-wide SettingsCommand.
        constexpr std::size_t unitLockByte = 3;
        constexpr std::size_t monoByte = 7;
        constexpr std::size_t headphoneSourceByte = 10;
        constexpr std::size_t routingLowByte = 11;
        constexpr std::size_t routingHighByte = 12;

        // Rack-wide StateReport (mono and the routing sit where the command has them).
        constexpr std::size_t usbByte = 4;
        constexpr std::size_t danteAdatByte = 5;
        constexpr std::size_t rackModeByte = 6;
        constexpr std::size_t sampleRateByte = 8;
        constexpr std::size_t syncSourceByte = 9;

        // Byte 1 of a StateReport names its flag slot, as byte 1 of a SettingsCommand does.
        constexpr std::size_t channelByte = 1;

        // The values a rack-wide SettingsCommand carries.
        constexpr int rackWideParameters[] = { Param::unitLock, Param::mono, Param::headphoneSourceStep, Param::headphoneRouting };

        // Keeps only the low 8 bits, so an unchecked 300 would travel as 44.
        std::uint8_t lowByte (int value) { return static_cast<std::uint8_t> (value & 0xFF); }
        // A report byte above 127 reads as negative (255 as -1), and applyReported receives it
        // that way.
        int signedByte (std::uint8_t byte) { return static_cast<std::int8_t> (byte); }
        // Yields 0 or 1, so one report byte can drive several on/off parameters, each matching its
        // own code.
        int isByte (std::uint8_t byte, std::uint8_t expected) { return byte == expected ? 1 : 0; }

        // Every byte after the first two stays zero from the value-initialization.
        Command makeCommand (std::uint8_t code, std::uint8_t secondByte)
        {
            Command command {};
            command[0] = code;
            command[1] = secondByte;
            return command;
        }

        // The model values a SettingsCommand carries, each read once: the command holds exactly the
        // values that were checked. A channel's in channelBytes order; the rack-wide ones in
        // rackWideParameters order.
        struct CarriedValues
        {
            // Sized by channelBytes, which has more entries than rackWideParameters, so the same
            // struct holds either kind of command.
            int parameters[std::size (channelBytes)] {};
            int values[std::size (channelBytes)] {};
            std::size_t count = 0;
        };

        CarriedValues carriedValues (const RackModel& model, int rack, int flagSlot)
        {
            jassert (rack >= 0 && rack < rackIndexCount && flagSlot >= 0 && flagSlot <= rackWideFlag);
            const auto& v = model.rack (rack).values;
            CarriedValues carried;
            // count grows by one per carried value, ending at the size of channelBytes for a
            // channel or of rackWideParameters for the rack-wide slot.
            const auto carry = [&] (int parameter)
            {
                carried.parameters[carried.count] = parameter;
                carried.values[carried.count++] = v[parameter];
            };

            if (flagSlot == rackWideFlag)
                for (const auto parameter : rackWideParameters)
                    carry (parameter);
            else
                for (const auto& field : channelBytes)
                    carry (field.parameterBase + flagSlot);

            return carried;
        }

        // Returns the failure of the first value outside 0..highestValue, or an empty outcome when
        // all of them fit.
        Outcome<> checkRanges (const CarriedValues& carried)
        {
            for (std::size_t i = 0; i < carried.count; ++i)
            {
                const int value = carried.values[i];
                const int highest = ControlRules::highestValue (carried.parameters[i]);

                if (value < 0 || value > highest)
                    return Failure { "parameter " + juce::String (carried.parameters[i]) + " holds " + juce::String (value)
                                     + ", outside 0.." + juce::String (highest) };
            }

            return {};
        }

        Command encode (const CarriedValues& carried, int flagSlot)
        {
            // Byte 0 holds settingsCode and byte 1 the flag slot, which reportsAnswering later
            // reads back.
            auto command = makeCommand (settingsCode, static_cast<std::uint8_t> (flagSlot));
            const auto* value = carried.values;

            if (flagSlot == rackWideFlag)
            {
                // The indices follow rackWideParameters: unitLock, mono, headphoneSourceStep, then
                // routing.
                command[unitLockByte] = lowByte (value[0]);
                command[monoByte] = lowByte (value[1]);
                command[headphoneSourceByte] = lowByte (value[2]);
                // Routing spans two bytes, low byte first: 300 becomes 44 in the low byte and 1 in
                // the high one, and applyRackWideReport rebuilds 44 + 256 × 1 = 300.
                command[routingLowByte] = lowByte (value[3]);
                command[routingHighByte] = lowByte (value[3] >> 8);
                return command;
            }

            for (std::size_t i = 0; i < std::size (channelBytes); ++i)
                command[channelBytes[i].offset] = lowByte (channelBytes[i].parameterBase == Param::diGain ? value[i] + diGainOffsetOnTheWire
                                                                                                           : value[i]);

            return command;
        }

        void applyChannelReport (const std::uint8_t* report, RackModel::ReportSide& reports, int channel)
        {
            // The first value that applyReported refuses ends the loop, so the fields after it in
            // channelBytes keep the model's values.
            for (const auto& field : channelBytes)
                if (! reports.applyReported (field.parameterBase + channel, signedByte (report[field.offset])))
                    return;
        }

        void applyRackWideReport (const std::uint8_t* report, RackModel::ReportSide& reports)
        {
            // One byte carries a code for two parameters: 1 sets dante to 1 and adat to 0, 2 does
            // the reverse, and any other code sets both to 0. rackMode spreads over three
            // parameters the same way.
            const auto danteAdat = report[danteAdatByte];
            const auto rackMode = report[rackModeByte];

            const std::pair<int, int> reported[] = {
                { Param::usb, signedByte (report[usbByte]) },
                { Param::dante, isByte (danteAdat, 1) },
                { Param::adat, isByte (danteAdat, 2) },
                { Param::rackMode1, isByte (rackMode, 1) },
                { Param::rackMode2, isByte (rackMode, 2) },
                { Param::rackMode3, isByte (rackMode, 3) },
                { Param::mono, signedByte (report[monoByte]) },
                { Param::sampleRate, signedByte (report[sampleRateByte]) },
                { Param::syncSource, isByte (report[syncSourceByte], 1) },
                { Param::headphoneRouting, report[routingLowByte] + 256 * report[routingHighByte] },
            };

            for (const auto& [parameter, value] : reported)
                if (! reports.applyReported (parameter, value))
                    return;
        }

        void applyStateReport (const std::uint8_t* report, RackModel::ReportSide& reports)
        {
            const int flagSlot = report[channelByte];

            if (flagSlot == rackWideFlag)
                applyRackWideReport (report, reports);
            else if (flagSlot < rackWideFlag)
                applyChannelReport (report, reports, flagSlot);
            else
                return;

            // Every StateReport of a known flag slot is counted, whether it was applied or
            // refused, so the model's count keeps pace with the reports the worker expects from
            // reportsAnswering. A slot above rackWideFlag returns earlier and is neither applied
            // nor counted.
            reports.countStateReport (flagSlot);
        }

        // Byte 1 is the green mask, byte 2 the red one; channel 0 is the most significant bit.
        void applyIndicatorReport (const std::uint8_t* report, RackModel::ReportSide& reports)
        {
            for (int channel = 0; channel < channelCount; ++channel)
            {
                // For example, a green mask of 0x80 lights channel 0 only. A channel with both
                // bits set shows red (2), not green (1).
                const int bit = 7 - channel;
                const bool green = ((report[1] >> bit) & 1) != 0;
                const bool red = ((report[2] >> bit) & 1) != 0;
                reports.setSignalLed (channel, red ? 2 : (green ? 1 : 0));
            }
        }
    }

    IdentificationBlock makeIdentificationBlock()
    {
        static constexpr char applicationName[] = "Tarn2260ZARapp";
        static constexpr char companyName[] = "Orb Tarn Lt";
        constexpr double version = 1.14;

        // Value-initialized, so every byte not written below stays zero.
        IdentificationBlock block {};
        std::uint64_t versionBits = 0;
        std::memcpy (&versionBits, &version, sizeof (version));

        // Writes the bits lowest byte first, so the block holds the little-endian form whatever
        // the host's byte order.
        for (std::size_t i = 0; i < sizeof (versionBits); ++i)
            block[i] = static_cast<std::uint8_t> (versionBits >> (8 * i));

        // Both names are copied without their terminating zero; the zeroed block supplies the
        // bytes after them.
        std::memcpy (block.data() + 13, applicationName, sizeof (applicationName) - 1);
        std::memcpy (block.data() + 29, companyName, sizeof (companyName) - 1);
        return block;
    }

    Command makeSettingsCommand (const RackModel& model, int rack, int flagSlot)
    {
        // Skips checkRanges, so an out-of-range value goes out as its low byte.
        return encode (carriedValues (model, rack, flagSlot), flagSlot);
    }

    Outcome<Command> makeCheckedSettingsCommand (const RackModel& model, int rack, int flagSlot)
    {
        // The same snapshot is both checked and encoded, so a value that changes between the check
        // and the encoding cannot reach the command unchecked.
        const auto carried = carriedValues (model, rack, flagSlot);

        if (auto inRange = checkRanges (carried); ! inRange)
            return inRange.failure();

        return encode (carried, flagSlot);
    }

    Command makeStartCommand() { return makeCommand (startCode, 0); }
    Command makePollCommand() { return makeCommand (pollCode, 0); }
    Command makeActionCommand (int action) { return makeCommand (actionCode, lowByte (action)); }

    std::uint16_t reportsAnswering (const Command& command)
    {
        // A mask with one bit set for each flag slot from 0 through rackWideFlag.
        constexpr std::uint16_t everyFlagSlot = (1u << (rackWideFlag + 1)) - 1;

        switch (command[0])
        {
            case startCode:
            case pollCode:
                return everyFlagSlot;

            case settingsCode:
                // A byte 1 beyond rackWideFlag names no flag slot, so no report is expected for
                // that command.
                return command[1] <= rackWideFlag ? (std::uint16_t) (1u << command[1]) : 0;

            case actionCode:
                return 1u << rackWideFlag;

            default:
                return 0;
        }
    }

    void applyReply (const std::uint8_t* payload, std::size_t size, RackModel::ReportSide reports)
    {
        if (size == stateReportSize)
            applyStateReport (payload, reports);
        else if (size == indicatorReportSize)
            applyIndicatorReport (payload, reports);
    }
}
