/*
 * Builds the messages the application sends on the discovery port and reads the fields of the
 * DeviceRecord a device answers with. Each request is a zeroed array: putHeader fills its 12-byte
 * header, and a rename adds the name field after it. The record accessors read fixed offsets of
 * the received bytes and leave them unchanged.
 */
#include "discovery/DiscoveryProtocol.h"

#include "model/OutsideText.h"

#include <algorithm>
#include <string_view>

namespace DiscoveryProtocol
{
    namespace
    {
        // Writes each field byte by byte, lowest first, so the header is little-endian on any
        // host: the magic 0x0DEFACED lands as ED AC EF 0D in bytes 4 to 7.
        template <std::size_t size>
        void putHeader (std::array<std::uint8_t, size>& message, std::uint32_t payloadLength, Command command, std::uint16_t deviceType)
        {
            const auto put32 = [&] (int offset, std::uint32_t value)
            {
                for (int i = 0; i < 4; ++i)
                    message[(std::size_t) (offset + i)] = (std::uint8_t) (value >> (8 * i));
            };
            const auto put16 = [&] (int offset, std::uint16_t value)
            {
                message[(std::size_t) offset] = (std::uint8_t) value;
                message[(std::size_t) offset + 1] = (std::uint8_t) (value >> 8);
            };

            put32 (0, payloadLength);
            put32 (4, magic);
            put16 (8, command);
            put16 (10, deviceType);
        }
    }

    std::array<std::uint8_t, headerSize> makeDeviceQuery()
    {
        std::array<std::uint8_t, headerSize> message {};
        // A query and an identify request carry no payload, so the length field is 0.
        putHeader (message, 0, deviceQuery, anyDeviceType);
        return message;
    }

    std::array<std::uint8_t, headerSize> makeIdentifyRequest (int deviceType)
    {
        std::array<std::uint8_t, headerSize> message {};
        putHeader (message, 0, identifyRequest, (std::uint16_t) deviceType);
        return message;
    }

    std::array<std::uint8_t, renameRequestSize> makeRenameRequest (const juce::String& newName, int deviceType)
    {
        std::array<std::uint8_t, renameRequestSize> message {};
        // The length field always gives the full 31-byte name field, however short the name is.
        putHeader (message, renameNameFieldSize, renameRequest, (std::uint16_t) deviceType);

        // Standard UTF-8, and whole characters only, so that a cut never sends half of a character.
        const auto name = OutsideText::lenient (OutsideText::bytesOf (newName));
        // The cut keeps at most 30 bytes, so at least the last byte of the field stays zero from
        // the initialization.
        const auto bytes = OutsideText::cut (OutsideText::bytesOf (name), (size_t) longestRenameName);
        std::copy (bytes.begin(), bytes.end(), message.begin() + headerSize);
        return message;
    }
}

namespace DeviceType
{
    juce::String displayName (std::uint32_t code)
    {
        switch (code)
        {
            case console:       return "5190 Console";
            case rack:          return "2260 ZAR";
            case ltx24:         return "LTX24";
            case deviceTypeMax: return "DeviceTypeMax";
            default:            return "Unknown Device";
        }
    }
}

std::uint32_t DeviceRecord::deviceType() const
{
    // Reads the four bytes from offset 12 as one little-endian value.
    return juce::ByteOrder::littleEndianInt (bytes.data() + deviceTypeOffset);
}

int DeviceRecord::firmwareVersion() const
{
    return bytes[firmwareOffset];
}

juce::String DeviceRecord::name() const
{
    const auto* field = reinterpret_cast<const char*> (bytes.data() + nameOffset);
    // Stops at the first zero byte, or takes all 31 bytes when the field has none.
    const std::string_view name (field, (size_t) (std::find (field, field + nameFieldSize, '\0') - field));
    return OutsideText::lenient (name);
}

MacBytes DeviceRecord::mac() const
{
    MacBytes mac;
    std::copy_n (bytes.begin() + macOffset, mac.size(), mac.begin());
    return mac;
}

IPv4Bytes DeviceRecord::ipAddress() const
{
    IPv4Bytes address;
    std::copy_n (bytes.begin() + addressOffset, address.size(), address.begin());
    return address;
}

juce::String formatMac (const MacBytes& mac)
{
    juce::StringArray parts;

    // Each byte becomes two hex digits, with a single digit padded on the left: 7 gives "07".
    for (auto byte : mac)
        parts.add (juce::String::toHexString ((int) byte).paddedLeft ('0', 2));

    return parts.joinIntoString (":");
}
