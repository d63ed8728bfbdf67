/*
 * Keeps one rack's channel and rack-wide state and turns it into bytes and back.
 * handleControlPayload sorts a control payload by its length and first byte, writes settings into
 * the state and tells the caller which report to send. stateReport, indicatorReport and frame
 * build what goes out, and frame adds the eight-byte header. readIdentification and deviceRecord
 * read and write fixed layouts, and every multibyte field is little-endian.
 */
#include "EmulatedRack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace emulator
{
    namespace
    {
        constexpr std::uint8_t settingsCommand = 99, startCommand = 100, pollCommand = 101, actionCommand = 102;
        constexpr std::size_t commandLength = 20, identificationLength = 40;

        // Writes count bytes, lowest first: 111 with count 4 gives 6f 00 00 00. The caller must
        // have sized the buffer.
        void putLittleEndian (Bytes& bytes, std::size_t at, std::uint32_t value, int count)
        {
            for (int i = 0; i < count; ++i)
                bytes[at + (std::size_t) i] = (std::uint8_t) (value >> (8 * i));
        }

        std::array<std::uint8_t, 4> parseIpv4 (const std::string& address)
        {
            // Parts that sscanf does not reach stay zero, so a short address such as 10.0.0 gives
            // 10.0.0.0.
            unsigned a = 0, b = 0, c = 0, d = 0;
            std::sscanf (address.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
            return { (std::uint8_t) a, (std::uint8_t) b, (std::uint8_t) c, (std::uint8_t) d };
        }

        // Start values that differ from channel to channel, so that a value landing on the wrong
        // channel or field shows.
        ChannelState startChannel (int c)
        {
            // For channel 3 this gives mic gain 13, line gain 8, DI gain 3, input 0, phantom 1,
            // pad 1 and filter 0.
            ChannelState s;
            s.micGain = (std::int8_t) (10 + c);
            s.lineGain = (std::int8_t) (5 + c);
            s.diGain = (std::int8_t) c;
            s.inputSelect = (std::int8_t) (c % 3);
            s.phantom = (std::int8_t) (c % 2);
            s.pad = (std::int8_t) ((c / 2) % 2);
            s.filter = (std::int8_t) (c == 7 ? 1 : 0);
            return s;
        }
    }

    EmulatedRack::EmulatedRack (const RackOptions& options)
        : rackOptions (options),
          deviceName (options.name.empty() ? "ZAR " + options.address : options.name),
          ipv4 (parseIpv4 (options.address))
    {
        // Set in the body, not in the initialiser list: mac is declared before ipv4, so an
        // initialiser there would read ipv4 before it is built.
        mac = options.mac ? *options.mac
                          : std::array<std::uint8_t, 6> { 0x02, 0x5a, ipv4[0], ipv4[1], ipv4[2], ipv4[3] };

        for (int c = 0; c < 8; ++c)
            channels[(std::size_t) c] = startChannel (c);
    }

    Handled EmulatedRack::handleControlPayload (const Bytes& payload, int& reportChannel)
    {
        // Length alone picks the kind: 40 bytes is an identification block, 20 bytes a command and
        // any other length is unknown.
        if (payload.size() == identificationLength)
            return Handled::identification;

        if (payload.size() != commandLength)
            return Handled::unknown;

        switch (payload[0])
        {
            case settingsCommand:
                if (payload[1] < 8)
                    applyChannel (payload, payload[1]);
                else if (payload[1] == 8)
                    applyRackWide (payload);
                else
                    return Handled::unknown;
                // Set only on the paths that apply settings. An out-of-range channel returns
                // before this line, and start or poll leave reportChannel untouched.
                reportChannel = payload[1];
                return Handled::settings;

            case startCommand:
            case pollCommand:
                return Handled::startOrPoll;

            case actionCommand:
                // An action switches its rack mode on, or off again when it is already on.
                rackWide.rackMode = rackWide.rackMode == payload[1] ? 0 : payload[1];
                reportChannel = 8;
                return Handled::action;

            default:
                return Handled::unknown;
        }
    }

    void EmulatedRack::applyChannel (const Bytes& command, int channel)
    {
        auto& s = channels[(std::size_t) channel];
        // Offsets 4 to 13 match those in stateReport, so a setting sent in comes back at the same
        // place; bytes 2 and 3 are not read for a channel.
        s.filter = (std::int8_t) command[4];
        s.front = (std::int8_t) command[5];
        s.inputSelect = (std::int8_t) command[6];
        s.lowZ = (std::int8_t) command[7];
        s.pad = (std::int8_t) command[8];
        s.phantom = (std::int8_t) command[9];
        s.phase = (std::int8_t) command[10];
        s.micGain = (std::int8_t) command[11];
        s.lineGain = (std::int8_t) command[12];
        // A byte of 75 stores 15, and stateReport sends it back as 15.
        s.diGain = (std::int8_t) (command[13] - 60);
    }

    void EmulatedRack::applyRackWide (const Bytes& command)
    {
        // Only these four fields can be set here. usb, danteAdat, sampleRate and syncSource keep
        // their start values, and rackMode changes only through an action.
        rackWide.unitLock = command[3];
        rackWide.mono = command[7];
        rackWide.headphoneSource = command[10];
        rackWide.headphoneRouting = (std::uint16_t) (command[11] | (command[12] << 8));
    }

    Bytes EmulatedRack::stateReport (int channel) const
    {
        // Always 14 bytes, with the channel in byte 1, and bytes 2 and 3 stay zero in channel
        // reports. The channel must be 0 to 8, because it indexes the array.
        Bytes report (14, 0);
        report[0] = 0x0e;
        report[1] = (std::uint8_t) channel;

        if (channel == 8)
        {
            report[3] = rackWide.unitLock;
            report[4] = (std::uint8_t) rackWide.usb;
            report[5] = rackWide.danteAdat;
            report[6] = rackWide.rackMode;
            report[7] = rackWide.mono;
            report[8] = rackWide.sampleRate;
            report[9] = rackWide.syncSource;
            report[10] = rackWide.headphoneSource;
            report[11] = (std::uint8_t) (rackWide.headphoneRouting & 0xff);
            report[12] = (std::uint8_t) (rackWide.headphoneRouting >> 8);
            return report;
        }

        const auto& s = channels[(std::size_t) channel];
        report[4] = (std::uint8_t) s.filter;
        report[5] = (std::uint8_t) s.front;
        report[6] = (std::uint8_t) s.inputSelect;
        report[7] = (std::uint8_t) s.lowZ;
        report[8] = (std::uint8_t) s.pad;
        report[9] = (std::uint8_t) s.phantom;
        report[10] = (std::uint8_t) s.phase;
        report[11] = (std::uint8_t) s.micGain;
        report[12] = (std::uint8_t) s.lineGain;
        report[13] = (std::uint8_t) s.diGain;
        return report;
    }

    // A plausible moving signal: each channel's level swings at its own pace; above a first threshold
    // the lamp is green, near the top red.
    Bytes EmulatedRack::indicatorReport (double seconds) const
    {
        Bytes report { 0x03, 0, 0 };

        for (int c = 0; c < 8; ++c)
        {
            // The level runs from 0 to 1, with its own speed and phase for each channel, and the
            // last address byte shifts the phase so that racks differ. At 0 s, channel 0 on an
            // address ending in 0 gives sin 0, a level of 0.5 and green only.
            const double level = 0.5 + 0.5 * std::sin (seconds * (1.1 + 0.37 * c) + c + ipv4[3]);
            const auto bit = (std::uint8_t) (0x80 >> c);

            if (level > 0.3)
                report[1] |= bit;
            // Red needs a level above 0.93, which also passes the green test, so a red bit always
            // comes with its green bit; channel 0 uses the top bit.
            if (level > 0.93)
                report[2] |= bit;
        }

        return report;
    }

    Bytes EmulatedRack::ackNotice()
    {
        return { 0x06 };
    }

    Bytes EmulatedRack::frame (const Bytes& payload, std::uint32_t magic)
    {
        // Magic number, then payload length, four bytes each: a 14-byte report becomes 22 bytes on
        // the wire.
        Bytes wire (8 + payload.size());
        putLittleEndian (wire, 0, magic, 4);
        putLittleEndian (wire, 4, (std::uint32_t) payload.size(), 4);
        std::copy (payload.begin(), payload.end(), wire.begin() + 8);
        return wire;
    }

    EmulatedRack::Identification EmulatedRack::readIdentification (const Bytes& payload)
    {
        Identification id;
        std::uint64_t bits = 0;

        // The first eight bytes, read little-endian, give the bit pattern that is copied unchanged
        // into the double.
        for (int i = 7; i >= 0; --i)
            bits = (bits << 8) | payload[(std::size_t) i];

        std::memcpy (&id.version, &bits, sizeof (id.version));

        auto text = [&payload] (std::size_t from, std::size_t length) {
            return std::string (payload.begin() + (long) from, payload.begin() + (long) (from + length));
        };

        // The payload must hold at least 40 bytes, because these reads reach index 39. The
        // application text is bytes 13 to 26, and the company text is bytes 29 to 39.
        id.application = text (13, 14);
        id.company = text (29, 11);
        // Covers bytes 8 to 12, 27 and 28, which are the bytes between the three fields.
        id.zeroGaps = std::all_of (payload.begin() + 8, payload.begin() + 13, [] (auto b) { return b == 0; })
                   && payload[27] == 0 && payload[28] == 0;
        return id;
    }

    Bytes EmulatedRack::deviceRecord (std::uint16_t command) const
    {
        Bytes record (123, 0);
        // The length field counts what follows the 12-byte header: 123 - 12 = 111.
        putLittleEndian (record, 0, 111, 4);
        putLittleEndian (record, 4, discoveryMagic, 4);
        putLittleEndian (record, 8, command, 2);
        putLittleEndian (record, 10, (std::uint32_t) rackOptions.deviceType, 2);
        // The device type goes in twice: as two bytes in the header and as four bytes at offset
        // 12.
        putLittleEndian (record, 12, (std::uint32_t) rackOptions.deviceType, 4);
        record[16] = (std::uint8_t) rackOptions.firmware;
        // The name field runs from byte 17 to byte 47. Longer names are cut to 31 bytes, and
        // shorter ones leave zeros behind them.
        std::memcpy (record.data() + 17, deviceName.data(), std::min<std::size_t> (deviceName.size(), 31));
        std::copy (mac.begin(), mac.end(), record.begin() + 48);
        std::copy (ipv4.begin(), ipv4.end(), record.begin() + 54);
        return record;
    }
}
