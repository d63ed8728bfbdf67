// The browser remote's message decoder on any bytes: it gives an edit or a reason, never both; an edit
// names a rack and channel in range and a control of the table, with a number or a text; decoding is
// the same every time.

#include "web/WebMessageDecoder.h"

#include "Require.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const std::string_view text (reinterpret_cast<const char*> (data), size);
    const auto decoded = WebMessageDecoder::decode (text);

    require (decoded.edit.has_value() == decoded.error.isEmpty(), "an edit or a reason");

    if (! decoded.edit)
        return 0;

    const auto& address = decoded.edit->address;
    require (address.rack >= 1 && address.rack <= ControlTable::rackNumbers, "rack in range");
    require (address.control != nullptr, "a control of the table");
    require (address.control->perChannel ? address.channel >= 1 && address.channel <= ControlTable::channelNumbers
                                         : address.channel == 0,
             "channel in range");

    const auto& value = decoded.edit->value;
    require (value.isInt() || value.isDouble() || value.isString(), "a number or a text");
    require (size <= WebMessageDecoder::maximumSize, "within the size limit");

    const auto again = WebMessageDecoder::decode (text);
    require (again.edit && again.edit->address == address, "decoding is the same every time");
    return 0;
}
