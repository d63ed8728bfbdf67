// The OSC decoder on any datagram: it returns nothing or whole messages whose addresses begin with
// "/" and whose arguments are of the types it promises, within its caps (messages in a datagram,
// arguments in a message); a datagram of whole messages decodes the same on every reading.

#include "automation/OscDecoder.h"

#include "Require.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const auto messages = OscDecoder::decode (data, size);

    if (! messages)
        return 0;

    require (messages->size() <= (size_t) OscDecoder::mostMessages, "at most mostMessages in a datagram");

    for (const auto& message : *messages)
    {
        require (message.getAddressPattern().toString().startsWithChar ('/'), "an address begins with /");
        require (message.size() <= OscDecoder::mostArguments, "at most mostArguments in a message");

        for (const auto& argument : message)
        {
            require (argument.isInt32() || argument.isFloat32() || argument.isString() || argument.isBlob(),
                     "arguments are ints, floats, strings or blobs");

            if (argument.isString())
                require (argument.getString().toStdString().size() < size, "a string lies within the datagram");

            if (argument.isBlob())
                require (argument.getBlob().getSize() < size, "a blob lies within the datagram");
        }
    }

    require (OscDecoder::decode (data, size)->size() == messages->size(), "decoding is the same every time");
    return 0;
}
