#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Cuts the bytes a link receives into the frames of the framework's interprocess connection: a 4-byte
// magic number and a 4-byte payload length, both little-endian, then the payload. Bytes arrive in
// pieces of any size; a frame's tail that has not arrived yet waits at the front of the buffer. One
// thread (the link's reading thread) uses an object.
class FrameReader
{
public:
    enum class Result
    {
        delivered,    // every complete frame so far was delivered
        wrongMagic,   // a header does not begin with the magic number
        tooLong       // a header claims more than maxLength payload bytes
    };

    using Deliver = std::function<void (const std::uint8_t* payload, std::size_t size)>;

    static constexpr std::size_t headerSize = 8;

    FrameReader (std::uint32_t magic, std::size_t maxLength);

    // Where the next received bytes go, and how many fit there (never 0).
    std::uint8_t* space() { return buffer.data() + filled; }
    std::size_t spaceLeft() const { return buffer.size() - filled; }

    // Takes `received` bytes written at space() and delivers the frames now complete, in order (a
    // frame with no payload delivers nothing), up to the first bad header. After anything but
    // delivered, the stream cannot go on.
    Result take (std::size_t received, const Deliver& deliver);

private:
    const std::uint32_t magic;
    const std::size_t maxLength;
    std::vector<std::uint8_t> buffer;   // two largest frames: a read then always has room
    std::size_t filled = 0;
};
