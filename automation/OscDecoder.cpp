/*
 * Decodes a datagram by recursive descent over a bounds-checked Reader. decode starts at one
 * element; readElement takes a bundle when the element leads with '#' and a message otherwise.
 * Bundles pass each sized element to readElement through a sub-Reader that cannot read past it.
 * Every failure is thrown and caught in decode, so a partly read datagram never yields messages,
 * and the one output vector carries the message count across all nesting levels.
 */
#include "automation/OscDecoder.h"

#include "model/OutsideText.h"

#include <bit>
#include <cstring>
#include <limits>

namespace
{
    // Bounds the recursion, so nested bundles cannot drive readBundle arbitrarily deep.
    constexpr int deepestBundle = 8;

    struct Malformed {};

    // Big-endian fields of an OSC datagram, every one 4-byte aligned; any overrun is Malformed.
    class Reader
    {
    public:
        Reader (const juce::uint8* d, size_t n) : data (d), size (n) {}

        bool atEnd() const { return position == size; }
        size_t left() const { return size - position; }
        // Returns 0 at the end, which readElement takes as the start of a message; the empty read
        // then fails there.
        juce::uint8 peek() const { return position < size ? data[position] : 0; }

        juce::uint32 uint32()
        {
            need (4);
            const auto value = juce::ByteOrder::bigEndianInt (data + position);
            position += 4;
            return value;
        }

        juce::uint64 uint64()
        {
            const juce::uint64 high = uint32();
            return (high << 32) | uint32();
        }

        // A text up to its terminating zero, then zeros to the next multiple of four.
        juce::String string()
        {
            const auto* start = data + position;
            // Searches only the bytes that are left, so a text with no zero inside the buffer is
            // refused instead of being read past the end.
            const auto* end = static_cast<const juce::uint8*> (std::memchr (start, 0, left()));

            if (end == nullptr)
                throw Malformed();

            const auto length = (size_t) (end - start);
            const auto text = OutsideText::strict ({ reinterpret_cast<const char*> (start), length });

            if (! text)
                throw Malformed();

            // The terminating zero counts toward the padding: a 3-character text takes 4 bytes, a
            // 4-character one takes 8.
            skipPadded (length + 1);
            return *text;
        }

        juce::MemoryBlock blob()
        {
            const auto length = (size_t) uint32();
            need (length);
            juce::MemoryBlock block (data + position, length);
            skipPadded (length);
            return block;
        }

        Reader slice (size_t length)
        {
            need (length);
            Reader part (data + position, length);
            position += length;
            return part;
        }

    private:
        void need (size_t count) const
        {
            if (count > left())
                throw Malformed();
        }

        void skipPadded (size_t length)
        {
            // Rounds up to a multiple of four: 5 becomes 8 and 8 stays 8. The pad bytes must all
            // be zero.
            const auto padded = (length + 3) & ~(size_t) 3;
            need (padded);

            for (auto i = length; i < padded; ++i)
                if (data[position + i] != 0)
                    throw Malformed();

            position += padded;
        }

        const juce::uint8* data;
        size_t size;
        size_t position = 0;
    };

    // The type is a whole character of the tag string: one that is not ASCII is no type, never the
    // ASCII character its low byte happens to be.
    juce::OSCArgument readArgument (Reader& in, juce::juce_wchar type)
    {
        switch (type)
        {
            case 'i': return juce::OSCArgument ((juce::int32) in.uint32());
            case 'f': return juce::OSCArgument (std::bit_cast<float> (in.uint32()));
            case 's': return juce::OSCArgument (in.string());
            case 'b': return juce::OSCArgument (in.blob());
            case 'T': return juce::OSCArgument ((juce::int32) 1);
            case 'F': return juce::OSCArgument ((juce::int32) 0);

            case 'h':
            {
                const auto wide = (juce::int64) in.uint64();

                // An int64 outside the int32 range would change value if narrowed, so it is
                // refused rather than wrapped.
                if (wide < std::numeric_limits<juce::int32>::min() || wide > std::numeric_limits<juce::int32>::max())
                    throw Malformed();

                return juce::OSCArgument ((juce::int32) wide);
            }

            case 'd': return juce::OSCArgument ((float) std::bit_cast<double> (in.uint64()));
            default:  throw Malformed();
        }
    }

    juce::OSCMessage readMessage (Reader& in)
    {
        const auto address = in.string();
        const auto types = in.string();

        if (! address.startsWithChar ('/') || ! types.startsWithChar (','))
            throw Malformed();

        // The framework drops empty parts ("//", a trailing "/") when it matches; such an address is
        // not taken as the other address it would read as.
        const juce::OSCAddressPattern pattern (address);

        if (address.contains ("//") || pattern.toString() != address)
            throw Malformed();

        // types still holds its leading comma, so its length minus one is the argument count. The
        // count is checked before any argument is read.
        if (types.length() - 1 > OscDecoder::mostArguments)
            throw Malformed();

        juce::OSCMessage message { pattern };

        for (auto type : types.substring (1))
            message.addArgument (readArgument (in, type));

        if (! in.atEnd())
            throw Malformed();

        return message;
    }

    void readElement (Reader& in, std::vector<juce::OSCMessage>& out, int depth);

    void readBundle (Reader& in, std::vector<juce::OSCMessage>& out, int depth)
    {
        if (depth > deepestBundle || in.string() != "#bundle")
            throw Malformed();

        in.uint64();   // the time tag: messages apply at once

        while (! in.atEnd())
        {
            // Each element is a size followed by that many bytes, and the size must itself be a
            // multiple of four.
            const auto length = (size_t) in.uint32();

            if (length % 4 != 0)
                throw Malformed();

            auto element = in.slice (length);
            readElement (element, out, depth + 1);
        }
    }

    void readElement (Reader& in, std::vector<juce::OSCMessage>& out, int depth)
    {
        // The limit is checked before each message is read, so the 65th message anywhere in the
        // datagram fails.
        if (in.peek() == '#')
            readBundle (in, out, depth);
        else if (out.size() < (size_t) OscDecoder::mostMessages)
            out.push_back (readMessage (in));
        else
            throw Malformed();
    }
}

namespace OscDecoder
{
    std::optional<std::vector<juce::OSCMessage>> decode (const void* data, size_t size)
    {
        // Sizes that are not a multiple of four cannot be OSC. A null or empty buffer is refused
        // before any Reader exists.
        if (data == nullptr || size == 0 || size % 4 != 0)
            return std::nullopt;

        try
        {
            Reader in (static_cast<const juce::uint8*> (data), size);
            std::vector<juce::OSCMessage> messages;
            readElement (in, messages, 0);
            return messages;
        }
        catch (const Malformed&)
        {
        }
        catch (const juce::OSCFormatError&)
        {
        }

        // Both Malformed and the framework's OSCFormatError, thrown for an address it refuses, end
        // here with no result.
        return std::nullopt;
    }
}
