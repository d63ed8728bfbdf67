/*
 * Checks a WebSocket text against the edit message's shape, step by step: size, then JSON, then
 * fields and their types. It returns either an Edit or the reason from the first check that fails.
 */
#include "web/WebMessageDecoder.h"

#include <boost/json.hpp>

namespace WebMessageDecoder
{
    namespace
    {
        Decoded refused (const juce::String& reason) { return { std::nullopt, reason }; }

        juce::String textOf (const boost::json::string& s) { return juce::String::fromUTF8 (s.data(), (int) s.size()); }
    }

    Decoded decode (std::string_view text)
    {
        // The size check comes before parsing, so an oversized text is refused without being
        // parsed.
        if (text.size() > maximumSize)
            return refused ("message longer than " + juce::String ((int) maximumSize) + " bytes");

        // Flat objects only: depth 2 leaves room for nothing nested inside a field.
        boost::json::parse_options options;
        options.max_depth = 2;

        boost::system::error_code error;
        const auto parsed = boost::json::parse (boost::json::string_view (text.data(), text.size()), error, {}, options);

        if (error)
            return refused ("not JSON: " + juce::String (error.message()));

        const auto* object = parsed.if_object();

        if (object == nullptr)
            return refused ("not a JSON object");

        // Unknown fields are refused before missing fields are looked for, so {"rack":1,"x":0}
        // reports the unknown field.
        for (const auto& field : *object)
            if (field.key() != "rack" && field.key() != "key" && field.key() != "value")
                return refused ("unknown field \"" + juce::String::fromUTF8 (field.key().data(), (int) field.key().size()) + "\"");

        const auto* rack = object->if_contains ("rack");
        const auto* key = object->if_contains ("key");
        const auto* value = object->if_contains ("value");

        if (rack == nullptr || key == nullptr || value == nullptr)
            return refused ("fields rack, key and value are needed");

        // A rack written as 1.0 parses as a double, not an int64, and is refused.
        if (! rack->is_int64() || rack->as_int64() < 1 || rack->as_int64() > ControlTable::rackNumbers)
            return refused ("rack out of range (1.." + juce::String (ControlTable::rackNumbers) + ")");

        if (! key->is_string())
            return refused ("key: a string such as \"ch3.pad\" expected");

        // The result holds either an address or an error text, and that text is passed on as the
        // reason.
        auto found = ControlTable::parseKey (textOf (key->get_string()), (int) rack->as_int64());

        if (! found.address)
            return refused (found.error);

        juce::var v;

        // Integers outside int's range fail this test and fall through. As an int64 is neither a
        // double nor a string, they end up refused; for example 3000000000 is refused.
        if (value->is_int64() && value->as_int64() >= std::numeric_limits<int>::min() && value->as_int64() <= std::numeric_limits<int>::max())
            v = (int) value->as_int64();
        else if (value->is_double())
            v = value->as_double();
        else if (value->is_string())
            v = textOf (value->get_string());
        else
            return refused ("value: a number or a string expected");

        return { Edit { *found.address, v }, {} };
    }
}
