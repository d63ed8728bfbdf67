#pragma once

#include "platform/IPv4Address.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// The discovery and device-management service of a device, TCP port 51000. Every message the
// application sends starts with a 12-byte header: payload length, magic 0x0DEFACED, command, device
// type (all little-endian). The device answers a query or a rename with one 123-byte DeviceRecord.
namespace DiscoveryProtocol
{
    constexpr std::uint16_t port = 51000;
    constexpr std::uint32_t magic = 0x0DEFACED;
    constexpr int headerSize = 12;
    constexpr int renameNameFieldSize = 31;
    constexpr int renameRequestSize = headerSize + renameNameFieldSize;

    // At most this many name bytes travel in a rename; the field always ends in a zero byte.
    constexpr int longestRenameName = renameNameFieldSize - 1;

    enum Command : std::uint16_t
    {
        deviceQuery = 0,
        renameRequest = 1,
        identifyRequest = 2
    };

    // The device type of a query, which addresses whatever device answers.
    constexpr std::uint16_t anyDeviceType = 0xFFFF;

    std::array<std::uint8_t, headerSize> makeDeviceQuery();
    std::array<std::uint8_t, headerSize> makeIdentifyRequest (int deviceType);

    // The new name's UTF-8 bytes (standard UTF-8, see OutsideText), cut to at most 30 bytes at a
    // character boundary, zero-filled.
    std::array<std::uint8_t, renameRequestSize> makeRenameRequest (const juce::String& newName, int deviceType);
}

// Device type codes of a DeviceRecord; only racks (type 1) are listed and controlled.
namespace DeviceType
{
    enum : std::uint32_t
    {
        console = 0,
        rack = 1,
        ltx24 = 2,
        deviceTypeMax = 3
    };

    // "5190 Console", "2260 ZAR", "LTX24", "DeviceTypeMax"; "Unknown Device" for any other code.
    juce::String displayName (std::uint32_t code);
}

using MacBytes = std::array<std::uint8_t, 6>;

// The 123 bytes a device returns on the discovery port, kept exactly as received. The application reads
// only the fields below; bytes 0..11 and 58..122 belong to the device.
struct DeviceRecord
{
    static constexpr int size = 123;
    static constexpr int deviceTypeOffset = 12;
    static constexpr int firmwareOffset = 16;
    static constexpr int nameOffset = 17;
    static constexpr int nameFieldSize = 31;
    static constexpr int macOffset = 48;
    static constexpr int addressOffset = 54;

    std::array<std::uint8_t, size> bytes {};

    std::uint32_t deviceType() const;
    int firmwareVersion() const;

    // The bytes up to the first zero within the 31-byte field (all 31 without one), read as UTF-8 with
    // U+FFFD in place of what is not standard UTF-8 (OutsideText::lenient).
    juce::String name() const;

    MacBytes mac() const;
    IPv4Bytes ipAddress() const;

    bool operator== (const DeviceRecord&) const = default;
};

// Six bytes as two lower-case hexadecimal digits each, joined by ":" (00:1b:2c:0a:ff:07).
juce::String formatMac (const MacBytes& mac);
