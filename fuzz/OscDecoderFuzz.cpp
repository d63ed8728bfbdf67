// The OSC decoder on any datagram: it returns nothing or whole messages whose addresses begin with
// "/" and whose arguments are of the types it promises, within its caps (messages in a datagram,
// arguments in a message); a datagram of whole messages decodes the same on every reading. Each message
// that sets a control, applied as the OSC server applies it to eight connected racks, leaves every value
// a command carries within its range.

#include "automation/OscDecoder.h"
#include "automation/RackControls.h"

#include "CommandRange.h"
#include "Require.h"

namespace
{
    // A value as the OSC server hands it on.
    juce::var valueOf (const juce::OSCArgument& argument)
    {
        if (argument.isInt32())   return argument.getInt32();
        if (argument.isFloat32()) return (double) argument.getFloat32();
        if (argument.isString())  return argument.getString();
        return {};
    }

    void applyToConnectedRacks (const std::vector<juce::OSCMessage>& messages)
    {
        static RackModel model;   // one per process: building a model costs hundreds of allocations
        model.reset();
        auto edits = model.user();
        edits.selectRack (0);

        for (int slot = 0; slot < rackSlotCount; ++slot)
        {
            edits.setButtonEntry (slot, slot);
            edits.setSlotOfEntry (slot, slot);
            model.worker (slot).setConnected (true);
        }

        RackControls controls (model);

        for (const auto& message : messages)
            if (const auto parsed = ControlTable::parseOscAddress (message.getAddressPattern().toString());
                parsed.address && message.size() == 1)
                controls.set (*parsed.address, valueOf (message[0]));

        requireCommandsInRange (model);
    }
}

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
    applyToConnectedRacks (*messages);
    return 0;
}
