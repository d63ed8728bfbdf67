// The OSC decoder on datagrams built by hand, and on noise and mutated datagrams (a fixed seed and a
// bounded count, so every run, the sanitizer builds included, sees the same cases): it never crashes,
// and what it does accept decodes again the same way.
#include "automation/OscDecoder.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    void addPadded (Bytes& out, const std::string& text)
    {
        out.insert (out.end(), text.begin(), text.end());
        do out.push_back (0); while (out.size() % 4 != 0);
    }

    void addInt (Bytes& out, juce::uint32 value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back ((juce::uint8) (value >> shift));
    }

    Bytes message (const std::string& address, const std::string& types, const Bytes& arguments = {})
    {
        Bytes out;
        addPadded (out, address);
        addPadded (out, types);
        out.insert (out.end(), arguments.begin(), arguments.end());
        return out;
    }

    Bytes bundle (const std::vector<Bytes>& elements)
    {
        Bytes out;
        addPadded (out, "#bundle");
        addInt (out, 0);
        addInt (out, 1);

        for (const auto& element : elements)
        {
            addInt (out, (juce::uint32) element.size());
            out.insert (out.end(), element.begin(), element.end());
        }

        return out;
    }

    std::optional<std::vector<juce::OSCMessage>> decode (const Bytes& bytes)
    {
        return OscDecoder::decode (bytes.data(), bytes.size());
    }
}

TEST (OscDecoder, ReadsMessagesAndBundles)
{
    Bytes arguments;
    addInt (arguments, 40);
    addInt (arguments, std::bit_cast<juce::uint32> (-2.5f));
    addPadded (arguments, "mic");
    addInt (arguments, 2);
    arguments.insert (arguments.end(), { 0xAB, 0xCD, 0, 0 });

    const auto one = decode (message ("/tarn/rack/1/ch/3/gain", ",ifsbTF", arguments));
    ASSERT_TRUE (one.has_value());
    ASSERT_EQ (one->size(), 1u);
    const auto& m = one->front();
    EXPECT_EQ (m.getAddressPattern().toString(), "/tarn/rack/1/ch/3/gain");
    ASSERT_EQ (m.size(), 6);
    EXPECT_EQ (m[0].getInt32(), 40);
    EXPECT_EQ (m[1].getFloat32(), -2.5f);
    EXPECT_EQ (m[2].getString(), "mic");
    EXPECT_EQ (m[3].getBlob().getSize(), 2u);
    EXPECT_EQ (m[4].getInt32(), 1);
    EXPECT_EQ (m[5].getInt32(), 0);

    const auto query = decode (message ("/tarn/rack/2/mono", ","));
    ASSERT_TRUE (query.has_value());
    EXPECT_TRUE (query->front().isEmpty());

    const auto nested = decode (bundle ({ message ("/a", ","), bundle ({ message ("/b", ","), message ("/c", ",") }) }));
    ASSERT_TRUE (nested.has_value());
    ASSERT_EQ (nested->size(), 3u);
    EXPECT_EQ ((*nested)[2].getAddressPattern().toString(), "/c");
}

TEST (OscDecoder, DropsMalformedDatagrams)
{
    Bytes badPadding = message ("/a", ",");
    badPadding[3] = 'x';

    Bytes deep = message ("/a", ",");
    for (int i = 0; i < 10; ++i)
        deep = bundle ({ deep });

    Bytes shortInt = message ("/a", ",i");
    shortInt.insert (shortInt.end(), { 0, 0 });

    Bytes hugeBlob = message ("/a", ",b");
    addInt (hugeBlob, 0x7FFFFFF0);

    const Bytes cases[] = {
        {},
        { '/', 'a', 0 },
        badPadding,
        message ("/a", "i"),                 // no type tag string
        message ("a", ","),                  // no leading slash
        message ("/a", ",i"),                // the int is missing
        shortInt,
        hugeBlob,
        message ("/a", ",t", Bytes (8, 0)),  // a type that is not read
        message ("/a b", ","),               // the framework refuses the address
        message ("//", ","),                 // parts the framework would drop
        message ("/tarn//rack/1/mono", ","),
        message ("/tarn/rack/1/ch/1//gain", ","),
        message ("/a", ",\xc5\xa9", Bytes (4, 0)),      // U+0169, whose low byte is "i"
        message ("/a", ",\xc9\xa6", Bytes (4, 0)),      // U+0266, whose low byte is "f"
        message ("/tarn/", ","),
        message ("/\xff\xfe", ","),          // not UTF-8
        message ("/a", ",s", { 'A', 0xc1, 0x81, 0 }),    // an overlong form: not standard UTF-8
        deep,
        bundle ({ { 1, 2, 3 } }),
    };

    for (const auto& bytes : cases)
        EXPECT_FALSE (decode (bytes).has_value()) << juce::String::toHexString (bytes.data(), (int) bytes.size());
}

TEST (OscDecoder, SurvivesNoiseAndMutations)
{
    std::mt19937 random { 20261214u };
    const Bytes seeds[] = {
        message ("/tarn/rack/1/ch/3/gain", ",i", { 0, 0, 0, 40 }),
        message ("/tarn/subscribe", ",i", { 0, 0, 0x23, 0x28 }),
        bundle ({ message ("/a", ",s", { 'x', 0, 0, 0 }), message ("/b", ",f", { 0x40, 0, 0, 0 }) }),
    };

    int accepted = 0;

    for (int round = 0; round < 20000; ++round)
    {
        Bytes bytes = seeds[(size_t) round % std::size (seeds)];
        const int edits = 1 + (int) (random() % 4);

        for (int e = 0; e < edits; ++e)
        {
            switch (random() % 4)
            {
                case 0: if (! bytes.empty()) bytes[random() % bytes.size()] = (juce::uint8) random(); break;
                case 1: if (! bytes.empty()) bytes.resize (random() % bytes.size()); break;
                case 2: bytes.insert (bytes.begin() + (long) (random() % (bytes.size() + 1)), (juce::uint8) random()); break;
                default: bytes.resize (bytes.size() + 4 * (random() % 3), (juce::uint8) random()); break;
            }
        }

        if (const auto first = decode (bytes))
        {
            ++accepted;
            const auto again = decode (bytes);
            ASSERT_TRUE (again.has_value());
            ASSERT_EQ (again->size(), first->size());
        }
    }

    // Some mutations (a changed value byte) leave a good datagram: the check above ran.
    EXPECT_GT (accepted, 0);
}
