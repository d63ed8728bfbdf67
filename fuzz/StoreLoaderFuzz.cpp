// The store loader on any bytes, into a model whose slots hold racks from a small pool of MAC texts:
// every text it loads is one the application keeps (and so, as the field-text-round-trip target
// shows, one that a saved store gives back unchanged) and only into a slot that holds a rack, and
// every value it sets is one a command may carry.

#include "files/StoreFile.h"
#include "model/FieldText.h"

#include "CommandRange.h"
#include "Require.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace
{
    // Distinct texts, so that no two slots hold the same rack.
    const juce::String macPool[] = { "00:11:22:33:44:55", "0a:1b:2c:3d:4e:5f", "0A:1B:2C:3D:4E:5F", "ff:ff:ff:ff:ff:01",
                                     "02:00:00:00:00:02", "02:00:00:00:00:03", "02:00:00:00:00:04", "02:00:00:00:00:05" };
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    FuzzedDataProvider input (data, size);
    static RackModel model;   // one per process: building a model costs hundreds of allocations
    model.reset();

    // Each slot empty or given the next MAC text of the pool.
    for (int s = 0, next = 0; s < rackSlotCount; ++s)
        if (input.ConsumeBool())
            model.user().texts (s).macAddress = macPool[next++];

    model.user().selectRack (input.ConsumeIntegralInRange<int> (0, noRack));
    // Refused or loaded, what is checked is what the model holds afterwards.
    (void) StoreFile::loadBytes (model, input.ConsumeRemainingBytesAsString(), nullptr);

    static const RackModel untouched;

    for (int s = 0; s < rackSlotCount; ++s)
        for (int c = 0; c < channelCount; ++c)
        {
            const auto& rack = model.rack (s);
            require (FieldText::isKept (rack.channelLabel[c]) && FieldText::isKept (rack.channelNotes[c]),
                     "a loaded text is one the application keeps");

            if (rack.macAddress.isEmpty())
                require (rack.channelLabel[c] == untouched.rack (s).channelLabel[c]
                             && rack.channelNotes[c] == untouched.rack (s).channelNotes[c],
                         "texts go only to a slot that holds a rack");
        }

    requireCommandsInRange (model);
    return 0;
}
