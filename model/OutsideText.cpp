#include "model/OutsideText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace OutsideText
{
    namespace
    {
        bool isContinuation (std::uint8_t byte) { return (byte & 0xc0) == 0x80; }

        // The length of the standard UTF-8 character at `at` (1..4), or 0 when the bytes there are not one;
        // `valid` then gives how many of them form the maximal invalid part to replace (at least 1).
        size_t characterAt (std::string_view bytes, size_t at, size_t& valid)
        {
            const auto lead = (std::uint8_t) bytes[at];
            valid = 1;

            if (lead == 0)    return 0;
            if (lead < 0x80)  return 1;

            // The length and the allowed range of the second byte (Unicode's table of well-formed
            // sequences): the ranges shut out overlong forms, surrogates and code points past U+10FFFF.
            size_t length = 0;
            std::uint8_t low = 0x80, high = 0xbf;

            if      (lead >= 0xc2 && lead <= 0xdf) length = 2;
            else if (lead == 0xe0)                 { length = 3; low = 0xa0; }
            else if (lead == 0xed)                 { length = 3; high = 0x9f; }
            else if (lead >= 0xe1 && lead <= 0xef) length = 3;
            else if (lead == 0xf0)                 { length = 4; low = 0x90; }
            else if (lead == 0xf4)                 { length = 4; high = 0x8f; }
            else if (lead >= 0xf1 && lead <= 0xf3) length = 4;
            else                                   return 0;

            if (at + 1 >= bytes.size())
                return 0;

            const auto second = (std::uint8_t) bytes[at + 1];

            if (second < low || second > high)
                return 0;

            for (valid = 2; valid < length; ++valid)
                if (at + valid >= bytes.size() || ! isContinuation ((std::uint8_t) bytes[at + valid]))
                    return 0;

            return length;
        }

        // Standard UTF-8 bytes as a String. For UTF-8 given as a start and an end, the framework copies
        // the bytes as they are.
        juce::String copyOf (std::string_view standardBytes)
        {
            if (standardBytes.empty())
                return {};

            return juce::String (juce::CharPointer_UTF8 (standardBytes.data()),
                                 juce::CharPointer_UTF8 (standardBytes.data() + standardBytes.size()));
        }
    }

    bool isStandard (std::string_view bytes)
    {
        for (size_t at = 0, valid = 0; at < bytes.size();)
        {
            const auto length = characterAt (bytes, at, valid);

            if (length == 0)
                return false;

            at += length;
        }

        return true;
    }

    std::optional<juce::String> strict (std::string_view bytes)
    {
        if (! isStandard (bytes))
            return std::nullopt;

        return copyOf (bytes);
    }

    juce::String lenient (std::string_view bytes)
    {
        if (isStandard (bytes))
            return copyOf (bytes);

        static constexpr std::string_view replacement = "\xef\xbf\xbd";
        std::string standard;
        standard.reserve (bytes.size() + bytes.size() / 2);

        for (size_t at = 0, valid = 0; at < bytes.size();)
        {
            const auto length = characterAt (bytes, at, valid);

            if (length == 0)
            {
                standard += replacement;
                at += valid;
            }
            else
            {
                standard += bytes.substr (at, length);
                at += length;
            }
        }

        return copyOf (standard);
    }

    std::string_view bytesOf (const juce::String& text)
    {
        const char* raw = text.toRawUTF8();
        return { raw, std::strlen (raw) };
    }

    std::string_view cut (std::string_view standardBytes, size_t maxBytes)
    {
        if (standardBytes.size() <= maxBytes)
            return standardBytes;

        auto end = maxBytes;

        while (end > 0 && isContinuation ((std::uint8_t) standardBytes[end]))
            --end;

        return standardBytes.substr (0, end);
    }

    std::optional<int> wholeNumber (const juce::String& text)
    {
        auto p = text.getCharPointer();
        const bool negative = *p == '-';

        if (negative)
            ++p;

        if (p.isEmpty())
            return std::nullopt;

        // One more than the largest int: the magnitude of the smallest.
        constexpr auto limit = (std::int64_t) std::numeric_limits<int>::max() + 1;
        std::int64_t magnitude = 0;

        for (; ! p.isEmpty(); ++p)
        {
            if (*p < '0' || *p > '9')
                return std::nullopt;

            magnitude = std::min (magnitude * 10 + (*p - '0'), limit + 1);
        }

        if (magnitude > (negative ? limit : limit - 1))
            return std::nullopt;

        return (int) (negative ? -magnitude : magnitude);
    }
}
