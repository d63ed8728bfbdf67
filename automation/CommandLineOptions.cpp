#include "automation/CommandLineOptions.h"

namespace CommandLineOptions
{
    std::optional<juce::String> takeValue (juce::StringArray& arguments, int index, const juce::String& name)
    {
        if (arguments[index] == name)
        {
            const bool hasValue = index + 1 < arguments.size();
            const auto value = hasValue ? arguments[index + 1] : juce::String();
            arguments.removeRange (index, hasValue ? 2 : 1);
            return value;
        }

        if (arguments[index].startsWith (name + "="))
        {
            const auto value = arguments[index].fromFirstOccurrenceOf ("=", false, false);
            arguments.remove (index);
            return value;
        }

        return std::nullopt;
    }

    std::optional<juce::String> takeLast (juce::StringArray& arguments, const juce::String& name, bool& seenTwice)
    {
        std::optional<juce::String> last;
        seenTwice = false;

        for (int i = 0; i < arguments.size();)
        {
            if (auto value = takeValue (arguments, i, name))
            {
                seenTwice = seenTwice || last.has_value();
                last = std::move (value);
            }
            else
            {
                ++i;
            }
        }

        return last;
    }

    bool takeFlag (juce::StringArray& arguments, const juce::String& name)
    {
        const auto before = arguments.size();
        arguments.removeString (name);
        return arguments.size() != before;
    }
}
