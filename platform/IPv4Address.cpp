#include "platform/IPv4Address.h"

juce::String formatAddress (const IPv4Bytes& address)
{
    juce::StringArray parts;

    for (auto byte : address)
        parts.add (juce::String ((int) byte));

    return parts.joinIntoString (".");
}

std::optional<IPv4Bytes> parseAddress (const juce::String& text)
{
    // Read here rather than by the system (through Boost.Asio): Windows' parser also takes short and
    // octal forms such as 1.2.3 or 010.0.0.1. The rules are inet_pton's: four decimal parts 0..255,
    // no leading zeros, nothing else.
    const auto chars = text.toStdString();
    IPv4Bytes address {};
    size_t position = 0;

    for (size_t part = 0; part < address.size(); ++part)
    {
        if (part > 0 && (position >= chars.size() || chars[position++] != '.'))
            return std::nullopt;

        const auto start = position;
        int value = 0;

        while (position < chars.size() && position - start < 3 && chars[position] >= '0' && chars[position] <= '9')
            value = value * 10 + (chars[position++] - '0');

        const auto digits = position - start;
        if (digits == 0 || value > 255 || (digits > 1 && chars[start] == '0'))
            return std::nullopt;

        address[part] = (std::uint8_t) value;
    }

    if (position != chars.size())
        return std::nullopt;

    return address;
}
