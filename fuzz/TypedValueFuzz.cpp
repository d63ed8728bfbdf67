// A value typed on a command line, for any control (tarn-ctl's KEY=VALUE) and as the window scale
// (--scale PERCENT): applied to a connected rack it leaves every value a command carries within its
// range, and a scale is an offered percent or refused, never a number the text does not say.

#include "automation/RackControls.h"
#include "model/OutsideText.h"
#include "startup/WindowScale.h"

#include "CommandRange.h"
#include "Require.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    FuzzedDataProvider input (data, size);
    const auto& controls = ControlTable::controls();
    const auto& control = controls[input.ConsumeIntegralInRange<size_t> (0, controls.size() - 1)];
    const auto text = OutsideText::lenient (input.ConsumeRemainingBytesAsString());

    static RackModel model;   // one per process: building a model costs hundreds of allocations
    model.reset();
    auto edits = model.user();
    edits.selectRack (0);
    edits.setButtonEntry (0, 0);
    edits.setSlotOfEntry (0, 0);
    model.worker (0).setConnected (true);

    RackControls (model).set ({ 1, control.perChannel ? 1 : 0, &control }, RackControls::valueFromText (control, text));
    requireCommandsInRange (model);

    if (const auto percent = WindowScale::percentFromText (text))
        require (WindowScale::isOffered (*percent) && text.trim().getLargeIntValue() == *percent,
                 "a scale is an offered percent, as the text says it");

    return 0;
}
