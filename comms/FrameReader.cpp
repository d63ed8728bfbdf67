/*
 * Parses frames in place at the front of the buffer: take walks whole frames from offset 0, hands
 * each non-empty payload to the callback, then slides any unfinished tail to the front so the next
 * read appends after it.
 */
#include "comms/FrameReader.h"

#include <cstring>

namespace
{
    std::uint32_t littleEndian32 (const std::uint8_t* bytes)
    {
        // Byte 0 is least significant: bytes 10 00 00 00 give 16.
        return (std::uint32_t) bytes[0] | ((std::uint32_t) bytes[1] << 8) | ((std::uint32_t) bytes[2] << 16)
             | ((std::uint32_t) bytes[3] << 24);
    }
}

FrameReader::FrameReader (std::uint32_t magicNumber, std::size_t maxPayload)
    : magic (magicNumber), maxLength (maxPayload), buffer (2 * (headerSize + maxPayload))
{
}

FrameReader::Result FrameReader::take (std::size_t received, const Deliver& deliver)
{
    filled += received;
    auto result = Result::delivered;
    std::size_t start = 0;

    while (filled - start >= headerSize)
    {
        const auto* header = buffer.data() + start;

        if (littleEndian32 (header) != magic)
        {
            result = Result::wrongMagic;
            break;
        }

        const auto length = littleEndian32 (header + 4);

        if (length > maxLength)
        {
            result = Result::tooLong;
            break;
        }

        // A header claiming 40 bytes needs 48 buffered from start, or it waits for more.
        if (filled - start < headerSize + length)
            break;

        if (length > 0)
            deliver (header + headerSize, length);

        start += headerSize + length;
    }

    // On an error the bad header and everything after it stay at the front.
    std::memmove (buffer.data(), buffer.data() + start, filled - start);
    filled -= start;
    return result;
}
