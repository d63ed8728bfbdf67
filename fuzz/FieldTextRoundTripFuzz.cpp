// Any text, made from outside bytes through the gate or from any characters as the framework builds
// them (typing, say): when the application keeps it as a label or notes text, a store and a label
// file both give it back unchanged, in whichever slot the rack shows up.

#include "files/RackLabelFile.h"
#include "files/StoreFile.h"
#include "model/FieldText.h"
#include "model/OutsideText.h"

#include "Require.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace
{
    const juce::String mac = "00:11:22:33:44:55";

    juce::String anyText (FuzzedDataProvider& input)
    {
        if (input.ConsumeBool())
            return OutsideText::lenient (input.ConsumeRandomLengthString (2 * FieldText::longestBytes));

        juce::String text;

        for (auto n = input.ConsumeIntegralInRange<int> (0, 40); --n >= 0;)
            text += juce::String::charToString (input.ConsumeIntegralInRange<juce::juce_wchar> (1, 0x11ffff));

        return text;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    FuzzedDataProvider input (data, size);

    // One of each per process: building a model costs hundreds of allocations.
    static RackModel model, fromStore;
    model.reset();
    fromStore.reset();
    const int from = input.ConsumeIntegralInRange<int> (0, rackSlotCount - 1);
    auto& rack = model.user().texts (from);
    rack.macAddress = mac;

    for (int c = 0; c < channelCount && input.remaining_bytes() > 0; ++c)
    {
        for (auto* field : { &rack.channelLabel[c], &rack.channelNotes[c] })
        {
            const auto text = anyText (input);

            if (FieldText::isKept (text))
                *field = text;
        }
    }

    const int to = input.ConsumeIntegralInRange<int> (0, rackSlotCount - 1);
    fromStore.user().texts (to).macAddress = mac;
    const auto store = StoreFile::bytesOf (model);
    require (static_cast<bool> (StoreFile::loadBytes (fromStore, { static_cast<const char*> (store.getData()), store.getSize() }, nullptr)),
             "a store of kept texts loads");

    RackRecord fromLabelFile;
    const auto labelFile = RackLabelFile::contentsFor (rack);
    require (RackLabelFile::loadContents ({ static_cast<const char*> (labelFile.getData()), labelFile.getSize() }, fromLabelFile)
                 == RackLabelFile::LoadResult::loaded,
             "a label file of kept texts loads");

    for (int c = 0; c < channelCount; ++c)
    {
        require (fromStore.rack (to).channelLabel[c] == rack.channelLabel[c] && fromStore.rack (to).channelNotes[c] == rack.channelNotes[c],
                 "a store gives the texts back");
        require (fromLabelFile.channelLabel[c] == rack.channelLabel[c] && fromLabelFile.channelNotes[c] == rack.channelNotes[c],
                 "a label file gives the texts back");
    }

    return 0;
}
