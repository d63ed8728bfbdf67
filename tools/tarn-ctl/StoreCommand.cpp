#include "Commands.h"
#include "RackArguments.h"

#include "setup/StoreFile.h"

namespace
{
    const char* const storeHelp = R"(usage: tarn-ctl store save FILE RACK... [--sweep ADDR[,ADDR...]]
       tarn-ctl store load FILE RACK... [--sweep ADDR[,ADDR...]]

A store holds every rack's channel labels, notes and channel settings, in the application's store
format: a store saved here loads in the application, and the other way round. Racks are matched by
MAC address, whichever slot they come up in.

save  connects to the racks, waits for their reports and writes FILE.
load  reads FILE, applies it to the racks it names among those given, and ends once every
      command is on the wire. A file that is not a store is refused before anything is sent.
)";

    // A store's sections go to the slots holding their MAC addresses: tried on a model that holds
    // only the racks' MAC texts, a store that is not one shows before anything is sent.
    bool isStore (std::string_view bytes, const RackModel& model, const std::vector<int>& slots)
    {
        RackModel scratch;
        scratch.user().selectRack (slots.front());

        for (const int slot : slots)
            scratch.user().texts (slot).macAddress = model.rack (slot).macAddress;

        return StoreFile::loadBytes (scratch, bytes, nullptr) == StoreFile::LoadResult::loaded;
    }
}

int Commands::store (juce::StringArray arguments)
{
    if (wantsHelp (arguments))
        return help (storeHelp);

    const auto sweep = takeSweep (arguments);

    if (sweep.error.isNotEmpty())
        return fail (badInput, sweep.error);

    if (const auto unknown = unknownOption (arguments); unknown.isNotEmpty())
        return fail (badInput, unknown);

    const auto action = arguments[0];

    if ((action != "save" && action != "load") || arguments.size() < 3)
        return fail (badInput, "store takes save or load, a FILE and at least one RACK (see --help)");

    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (arguments[1]));
    juce::MemoryBlock stored;

    if (action == "load")
    {
        if (! file.existsAsFile())
            return fail (badInput, file.getFullPathName() + " does not exist");

        if (! file.loadFileAsData (stored))
            return fail (badInput, file.getFullPathName() + " could not be read");
    }

    const std::string_view bytes (static_cast<const char*> (stored.getData()), stored.getSize());

    arguments.removeRange (0, 2);
    auto connected = connectRacks (sweep.addresses, arguments);

    if (connected.exitCode != 0)
        return connected.exitCode;

    auto& model = connected.racks->model();

    if (action == "save")
        return StoreFile::write (model, file) ? done : fail (unreachable, file.getFullPathName() + " could not be written");

    if (! isStore (bytes, model, connected.slots))
        return fail (badInput, file.getFullPathName() + " is not a store file; nothing was sent");

    StoreFile::loadBytes (model, bytes, nullptr);
    connected.racks->session().syncLabelFiles();

    if (! connected.racks->waitUntilSent (connected.slots))
        return fail (unreachable, "the store's commands could not be sent");

    return done;
}
