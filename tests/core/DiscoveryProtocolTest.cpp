/*
 * Checks the byte layout of discovery messages and the reading of device records. The query and
 * identify requests are fixed 12-byte arrays, and a rename request is 43 bytes with its name cut
 * to whole UTF-8 characters. Record tests place bytes at fixed offsets in DeviceRecord::bytes and
 * read them back through its accessors. Other checks cover the text forms of MAC and IPv4
 * addresses and the display names of type codes.
 */
#include "discovery/DiscoveryProtocol.h"
#include "discovery/RackSlotAssignment.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Widens the bytes to ints, so a failed comparison prints numbers instead of raw characters.
    template <std::size_t size>
    std::vector<int> asInts (const std::array<std::uint8_t, size>& bytes)
    {
        return { bytes.begin(), bytes.end() };
    }
}

TEST (DiscoveryProtocol, RequestBytes)
{
    // All requests share bytes 4..7 (ED AC EF 0D). Bytes 8..9 hold 0 for a query, 2 for identify
    // and 1 for rename, and bytes 10..11 carry the argument low byte first. The query carries FF
    // FF there instead.
    EXPECT_EQ (asInts (DiscoveryProtocol::makeDeviceQuery()),
               (std::vector<int> { 0x00, 0x00, 0x00, 0x00, 0xED, 0xAC, 0xEF, 0x0D, 0x00, 0x00, 0xFF, 0xFF }));
    EXPECT_EQ (asInts (DiscoveryProtocol::makeIdentifyRequest (1)),
               (std::vector<int> { 0x00, 0x00, 0x00, 0x00, 0xED, 0xAC, 0xEF, 0x0D, 0x02, 0x00, 0x01, 0x00 }));
}

TEST (DiscoveryProtocol, RenameCarriesAtMostThirtyNameBytesAndAZero)
{
    struct Case { const char* what; juce::String name; std::string expectedBytes; };
    // A name longer than 30 bytes is cut to 30, exactly 30 is kept whole, and an empty name leaves
    // the whole field zero.
    const Case cases[] = {
        { "short", "Stage Left", "Stage Left" },
        { "35 bytes", "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234" },
        { "exactly 30", "123456789012345678901234567890", "123456789012345678901234567890" },
        { "empty", "", "" },
        // 20 two-byte characters: cut to 15 whole characters (30 bytes), never half of one.
        { "non-ASCII", juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\x9c"), 20),
          juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\x9c"), 15).toStdString() },
        // 11 three-byte characters (33 bytes): 10 of them fit.
        { "three-byte", juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 11),
          juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 10).toStdString() },
    };

    for (const auto& c : cases)
    {
        const auto message = DiscoveryProtocol::makeRenameRequest (c.name, 1);
        // 12 header bytes, 30 name bytes and one closing zero. The first header byte, 31, is the
        // count of bytes after the header.
        ASSERT_EQ (message.size(), 43u);

        const std::vector<int> header (message.begin(), message.begin() + 12);
        EXPECT_EQ (header, (std::vector<int> { 31, 0, 0, 0, 0xED, 0xAC, 0xEF, 0x0D, 0x01, 0x00, 0x01, 0x00 })) << c.what;

        const std::string name (message.begin() + 12, message.begin() + 12 + (long) c.expectedBytes.size());
        EXPECT_EQ (name, c.expectedBytes) << c.what;

        // Everything after the name bytes must be zero, so the final byte 42 always ends the name.
        for (size_t i = 12 + c.expectedBytes.size(); i < message.size(); ++i)
            EXPECT_EQ (message[i], 0) << c.what << " byte " << i;
    }
}

TEST (DiscoveryProtocol, TextForms)
{
    // Each byte prints as two lowercase hex digits with colons between, so the bytes AB CD print
    // as "ab:cd".
    EXPECT_EQ (formatMac ({ 0x00, 0x1b, 0x2c, 0x0a, 0xff, 0x07 }), "00:1b:2c:0a:ff:07");
    EXPECT_EQ (formatMac ({ 0xAB, 0xCD, 0xEF, 0x10, 0x01, 0x00 }), "ab:cd:ef:10:01:00");
}

TEST (DiscoveryProtocol, RecordFields)
{
    DeviceRecord record;
    auto& b = record.bytes;
    // The layout is: type code at 12..15, firmware at 16, name from 17 up to 48, MAC at 48..53,
    // and IPv4 address at 54..57.
    b[12] = 0x01; b[13] = 0x00; b[14] = 0x00; b[15] = 0x00;
    b[16] = 42;
    const std::string name = "Stage Left";
    std::copy (name.begin(), name.end(), b.begin() + 17);
    const MacBytes mac { 0x00, 0x1b, 0x2c, 0x0a, 0xff, 0x07 };
    std::copy (mac.begin(), mac.end(), b.begin() + 48);
    b[54] = 192; b[55] = 168; b[56] = 1; b[57] = 20;

    EXPECT_EQ (record.deviceType(), 1u);
    EXPECT_EQ (record.firmwareVersion(), 42);
    EXPECT_EQ (record.name(), "Stage Left");
    EXPECT_EQ (formatMac (record.mac()), "00:1b:2c:0a:ff:07");
    EXPECT_EQ (formatAddress (record.ipAddress()), "192.168.1.20");

    // Little-endian type code over four bytes.
    b[12] = 0x02; b[13] = 0x01;
    // The type code is read low byte first: 0x02 + (0x01 << 8) = 0x0102.
    EXPECT_EQ (record.deviceType(), 0x0102u);

    // A name field with no zero byte: all 31 bytes, nothing of the MAC after it.
    std::fill (b.begin() + 17, b.begin() + 48, 'N');
    // A full name field without a zero byte gives all 31 bytes and stops before the MAC bytes at
    // offset 48.
    EXPECT_EQ (record.name(), juce::String::repeatedString ("N", 31));

    // What is not standard UTF-8 reads as U+FFFD: a lone Latin-1 byte, an overlong form, a surrogate.
    const std::pair<std::string, std::string> names[] = {
        { "A\xe9", "A\xef\xbf\xbd" },
        { "\xc1\x81" "B", "\xef\xbf\xbd\xef\xbf\xbd" "B" },
        { "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
        { "Caf\xc3\xa9", "Caf\xc3\xa9" },
    };

    // The field is cleared before each name is copied in, so bytes left from a longer earlier name
    // are not read.
    for (const auto& [field, shown] : names)
    {
        std::fill (b.begin() + 17, b.begin() + 48, 0);
        std::copy (field.begin(), field.end(), b.begin() + 17);
        // A lone E9 byte gives one U+FFFD. The overlong C1 81 gives one U+FFFD per byte, and the
        // surrogate ED A0 80 gives three. A valid two-byte é is kept as it is.
        EXPECT_EQ (record.name().toStdString(), shown);
    }
}

// Overlong forms of the digits 1 and 2 in a device's name: the name shows replacement characters, the
// rack buttons find no number in it, and a rename sends whole characters only.
TEST (DiscoveryProtocol, OverlongNameIsReadAsReplacementCharacters)
{
    DeviceRecord record;
    std::string field;
    // The loop repeats overlong two-byte pairs. Cutting the result to 31 bytes leaves a half pair
    // at the end, and no zero byte ends the field.
    while (field.size() < (size_t) DeviceRecord::nameFieldSize)
        field += field.size() % 4 == 0 ? "\xc0\xb1" : "\xc0\xb2";
    field.resize ((size_t) DeviceRecord::nameFieldSize);   // all 31 bytes, no zero
    std::copy (field.begin(), field.end(), record.bytes.begin() + DeviceRecord::nameOffset);

    const auto name = record.name();
    // Each of the 31 bytes becomes its own U+FFFD, so the name is 31 replacement characters.
    EXPECT_EQ (name, juce::String::repeatedString (juce::String::charToString (0xfffd), 31));
    // No digit is read from the replacement characters, so the name gets priority 100.
    EXPECT_EQ (namePriority (name), 100);

    const auto message = DiscoveryProtocol::makeRenameRequest (name, 1);
    // U+FFFD takes three bytes in UTF-8, so 10 of them fill the 30 name bytes (30 / 3) and none is
    // split.
    EXPECT_EQ (std::string (message.begin() + 12, message.begin() + 42), juce::String::repeatedString (juce::String::charToString (0xfffd), 10).toStdString());
    EXPECT_EQ (message[42], 0);
}

TEST (DiscoveryProtocol, DeviceTypeNames)
{
    // Codes 0..2 have device names. Code 3 shows the name of the end marker, and anything above it
    // is unknown.
    EXPECT_EQ (DeviceType::displayName (0), "5190 Console");
    EXPECT_EQ (DeviceType::displayName (1), "2260 ZAR");
    EXPECT_EQ (DeviceType::displayName (2), "LTX24");
    EXPECT_EQ (DeviceType::displayName (3), "DeviceTypeMax");
    EXPECT_EQ (DeviceType::displayName (4), "Unknown Device");
}
