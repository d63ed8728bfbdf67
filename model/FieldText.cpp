/*
 * Decides by its UTF-8 bytes whether a label or notes text can be stored and read back unchanged.
 */
#include "model/FieldText.h"

#include "model/OutsideText.h"

namespace FieldText
{
    size_t findKey (std::string_view bytes)
    {
        // A key needs a digit 0..7 and then a blank: "Rack 3 x" matches at 0, while "Rack 9 " and
        // a trailing "Rack 3" do not.
        for (auto at = bytes.find ("Rack "); at != std::string_view::npos; at = bytes.find ("Rack ", at + 1))
            if (at + 6 < bytes.size() && bytes[at + 5] >= '0' && bytes[at + 5] <= '7' && bytes[at + 6] == ' ')
                return at;

        return std::string_view::npos;
    }

    bool isKept (const juce::String& text)
    {
        const auto bytes = OutsideText::bytesOf (text);

        return bytes.size() <= longestBytes
            && OutsideText::isStandard (bytes)
            && bytes.find_first_of ("\r\n") == std::string_view::npos
            && findKey (bytes) == std::string_view::npos;
    }
}
