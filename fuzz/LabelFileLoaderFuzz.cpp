// The label-file loader on any bytes: it loads only texts the application keeps, a refusal changes
// nothing, and what it loaded is saved as a file that loads back the same.

#include "files/RackLabelFile.h"
#include "model/FieldText.h"

#include "Require.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace
{
    bool sameTexts (const RackRecord& a, const RackRecord& b)
    {
        for (int c = 0; c < channelCount; ++c)
            if (a.channelLabel[c] != b.channelLabel[c] || a.channelNotes[c] != b.channelNotes[c])
                return false;

        return true;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const std::string_view bytes (reinterpret_cast<const char*> (data), size);
    static RackModel model;   // one per process: building a model costs hundreds of allocations
    model.reset();
    auto& rack = model.user().texts (0);

    if (RackLabelFile::loadContents (bytes, rack) != RackLabelFile::LoadResult::loaded)
    {
        require (sameTexts (rack, model.rack (1)), "a refused file changes nothing");
        return 0;
    }

    for (int c = 0; c < channelCount; ++c)
        require (FieldText::isKept (rack.channelLabel[c]) && FieldText::isKept (rack.channelNotes[c]),
                 "a loaded text is one the application keeps");

    const auto saved = RackLabelFile::contentsFor (rack);
    auto& reloaded = model.user().texts (1);
    require (RackLabelFile::loadContents ({ static_cast<const char*> (saved.getData()), saved.getSize() }, reloaded)
                 == RackLabelFile::LoadResult::loaded && sameTexts (reloaded, rack),
             "saving and loading again gives the same texts");
    return 0;
}
