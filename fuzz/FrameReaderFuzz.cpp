// The frame reader on any byte stream, fed in pieces of any size: it delivers exactly the frames that
// a reading of the whole stream at once finds complete, in order, and stops where that reading meets
// a bad header.

#include "comms/FrameReader.h"
#include "comms/RackProtocol.h"

#include "Require.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <string_view>
#include <vector>

namespace
{
    std::uint32_t littleEndian32 (std::string_view bytes, size_t at)
    {
        std::uint32_t value = 0;

        for (int i = 3; i >= 0; --i)
            value = (value << 8) | (std::uint8_t) bytes[at + (size_t) i];

        return value;
    }

    // The payloads of the whole stream's complete frames up to its first bad header, and how it ends.
    FrameReader::Result wholeStream (std::string_view stream, size_t maxLength, std::vector<std::string_view>& payloads)
    {
        size_t at = 0;

        while (stream.size() - at >= FrameReader::headerSize)
        {
            if (littleEndian32 (stream, at) != RackProtocol::frameMagic)
                return FrameReader::Result::wrongMagic;

            const auto length = littleEndian32 (stream, at + 4);

            if (length > maxLength)
                return FrameReader::Result::tooLong;

            if (stream.size() - at - FrameReader::headerSize < length)
                break;

            if (length > 0)
                payloads.push_back (stream.substr (at + FrameReader::headerSize, length));

            at += FrameReader::headerSize + length;
        }

        return FrameReader::Result::delivered;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    FuzzedDataProvider input (data, size);

    // A small limit reaches the length check often; the logic is the same for the link's 64 KB.
    const auto maxLength = input.ConsumeIntegralInRange<size_t> (0, 300);
    FrameReader reader (RackProtocol::frameMagic, maxLength);
    std::string stream;
    std::vector<std::string> delivered;
    auto result = FrameReader::Result::delivered;

    while (input.remaining_bytes() > 0 && result == FrameReader::Result::delivered)
    {
        const auto pieceSize = input.ConsumeIntegralInRange<size_t> (1, std::min<size_t> (reader.spaceLeft(), 400));
        const auto piece = input.ConsumeBytes<char> (pieceSize);
        std::copy (piece.begin(), piece.end(), reader.space());
        stream.append (piece.begin(), piece.end());

        result = reader.take (piece.size(), [&] (const std::uint8_t* payload, size_t length)
        {
            delivered.emplace_back (reinterpret_cast<const char*> (payload), length);
        });
    }

    std::vector<std::string_view> expected;
    require (wholeStream (stream, maxLength, expected) == result, "the reader ends as the whole stream does");
    require (delivered.size() == expected.size(), "the reader delivers every complete frame");

    for (size_t i = 0; i < expected.size(); ++i)
        require (delivered[i] == expected[i], "each payload is the stream's bytes");

    return 0;
}
