#pragma once

#include "EmulatorOptions.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One emulated rack: its identity and the full state it reports, and its own reading and writing of
// the control-port and discovery-port bytes. Written from the rack's side, independently of the
// application's protocol code, so that a fault on one side shows up against the other.
namespace emulator
{
    using Bytes = std::vector<std::uint8_t>;

    constexpr std::uint32_t controlMagic = 0x00000B38;
    constexpr std::uint32_t discoveryMagic = 0x0DEFACED;
    constexpr std::uint16_t controlPort = 51001;
    constexpr std::uint16_t discoveryPort = 51000;

    struct ChannelState
    {
        std::int8_t filter = 0, front = 0, inputSelect = 0, lowZ = 0, pad = 0, phantom = 0, phase = 0;
        std::int8_t micGain = 0, lineGain = 0;
        std::int8_t diGain = 0; // the gain itself (0..30); the wire carries it plus 60 on the way in
    };

    struct RackWideState
    {
        std::uint8_t unitLock = 0, mono = 0, headphoneSource = 0;
        std::uint16_t headphoneRouting = 0x0001;
        std::int8_t usb = 1;
        std::uint8_t danteAdat = 1; // 1 Dante, 2 ADAT
        std::uint8_t rackMode = 0;  // 0 none, 1..3
        std::uint8_t sampleRate = 2, syncSource = 0;
    };

    // What the rack did with a control-port payload.
    enum class Handled
    {
        identification, // recorded
        settings,       // applied; answer with one report
        startOrPoll,    // answer with nine reports and an indicator report
        action,         // rack mode changed; answer with the rack-wide report
        unknown
    };

    class EmulatedRack
    {
    public:
        explicit EmulatedRack (const RackOptions&);

        const RackOptions& options() const { return rackOptions; }
        const std::string& address() const { return rackOptions.address; }
        const std::string& name() const { return deviceName; }

        // Control port.
        Handled handleControlPayload (const Bytes& payload, int& reportChannel);
        Bytes stateReport (int channel) const; // 0..7, or 8 for the rack-wide state
        Bytes indicatorReport (double seconds) const;
        static Bytes ackNotice();
        static Bytes frame (const Bytes& payload, std::uint32_t magic = controlMagic);

        // What an identification block says.
        struct Identification
        {
            double version = 0;
            std::string application, company;
            bool zeroGaps = false; // every byte outside the three fields is zero
        };

        static Identification readIdentification (const Bytes& payload);

        // Discovery port: the 123-byte record, answering the request with the given command code.
        Bytes deviceRecord (std::uint16_t command) const;
        void rename (const std::string& newName) { deviceName = newName; }

    private:
        void applyChannel (const Bytes& command, int channel);
        void applyRackWide (const Bytes& command);

        RackOptions rackOptions;
        std::string deviceName;
        std::array<std::uint8_t, 6> mac {};
        std::array<std::uint8_t, 4> ipv4 {};
        std::array<ChannelState, 8> channels;
        RackWideState rackWide;
    };
}
