/*
 * Runs store save, diff and load. The action and flag combinations are checked first, and a load
 * that would have to ask without a terminal is refused before any rack is reached; diff and load
 * read FILE before connecting. After connecting, save writes the model. Diff and load first try
 * the bytes on a scratch model through isStore; diff then prints the changes, while load confirms
 * unless --yes is given, loads the bytes into the live model and waits until every connected
 * slot's commands are sent.
 */
#include "Commands.h"
#include "RackArguments.h"

#include "files/StoreDiff.h"
#include "files/StoreFile.h"

#include <iostream>
#include <string>

namespace
{
    const char* const storeHelp = R"(usage: tarn-ctl store save FILE RACK... [--sweep ADDR[,ADDR...]]
       tarn-ctl store diff FILE RACK... [--json] [--sweep ADDR[,ADDR...]]
       tarn-ctl store load FILE RACK... [--yes] [--sweep ADDR[,ADDR...]]

A store holds every rack's channel labels, notes and channel settings, in the application's store
format: a store saved here loads in the application, and the other way round. Racks are matched by
MAC address, whichever slot they come up in.

save  connects to the racks, waits for their reports and writes FILE.
diff  prints what loading FILE would change, per rack and channel (old -> new), and sends nothing.
      Phantom power turning on is marked "! PHANTOM ON"; the store's racks that are not among the
      connected ones are listed as not connected. --json prints the same as JSON.
load  reads FILE, shows the diff and asks before it loads; --yes loads without asking. When stdin
      is not a terminal and --yes is not given, nothing is loaded (exit code 2): a script says --yes.
      It applies the store to the racks it names among those given, and ends once every command is
      on the wire. A file that is not a store is refused before anything is sent.
)";

    // A store's sections go to the slots holding their MAC addresses: tried on a model that holds
    // only the racks' MAC texts, a store that is not one shows before anything is sent.
    bool isStore (std::string_view bytes, const RackModel& model, const std::vector<int>& slots)
    {
        RackModel scratch;
        // slots.front() needs a slot; this is reached only after connectRacks returned exit code 0
        // for at least one RACK.
        scratch.user().selectRack (slots.front());

        // Only the MAC texts are copied, so loadBytes can match the store's sections to slots
        // while the live model stays untouched.
        for (const int slot : slots)
            scratch.user().texts (slot).macAddress = model.rack (slot).macAddress;

        return StoreFile::loadBytes (scratch, bytes, nullptr).ok();
    }

    // Shows the diff and reads the answer from the terminal: true for "y" or "yes".
    bool confirmed (const juce::String& diffText)
    {
        std::cout << diffText << "Load this store? [y/N] " << std::flush;
        std::string answer;
        // At end of input the answer stays empty, which counts as no.
        std::getline (std::cin, answer);
        // Trimmed and lowercased, so " Yes " loads; anything else, blank included, does not.
        const auto text = juce::String (answer).trim().toLowerCase();
        return text == "y" || text == "yes";
    }
}

int Commands::store (juce::StringArray arguments)
{
    const auto options = readOptions (arguments, { "--sweep", "--json", "--yes" });

    if (options.help)
        return help (storeHelp);

    if (options.error.isNotEmpty())
        return fail (badInput, options.error);

    const bool asJson = options.json;
    const bool yes = options.yes;

    if (const auto unknown = unknownOption (arguments); unknown.isNotEmpty())
        return fail (badInput, unknown);

    // With no arguments left, arguments[0] is an empty string and fails the next check.
    const auto action = arguments[0];

    // At least three arguments are needed: the action, FILE, and one RACK.
    if ((action != "save" && action != "load" && action != "diff") || arguments.size() < 3)
        return fail (badInput, "store takes save, diff or load, a FILE and at least one RACK (see --help)");

    if (asJson && action != "diff")
        return fail (badInput, "--json goes with store diff");

    if (yes && action != "load")
        return fail (badInput, "--yes goes with store load");

    // Asked before any rack is reached: a script that cannot answer gets nothing loaded.
    const bool asks = action == "load" && ! yes;

    if (asks && ! inputIsTerminal())
        return fail (badInput, "store load asks before it loads and stdin is not a terminal: give --yes to load "
                               "without asking; nothing was sent");

    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (arguments[1]));
    juce::MemoryBlock stored;

    // save reads nothing, so for it stored, and the bytes view below, stay empty.
    if (action != "save")
    {
        if (! file.existsAsFile())
            return fail (badInput, file.getFullPathName() + " does not exist");

        if (! file.loadFileAsData (stored))
            return fail (badInput, file.getFullPathName() + " could not be read");
    }

    // bytes points into stored, which lives until the function returns.
    const std::string_view bytes (static_cast<const char*> (stored.getData()), stored.getSize());

    // Drops the action and FILE, leaving only the racks.
    arguments.removeRange (0, 2);
    auto connected = connectRacks (options.sweep, arguments);

    if (connected.exitCode != 0)
        return connected.exitCode;

    auto& model = connected.racks->model();

    if (action == "save")
        return StoreFile::write (model, file) ? done : fail (unreachable, file.getFullPathName() + " could not be written");

    if (! isStore (bytes, model, connected.slots))
        return fail (badInput, file.getFullPathName() + " is not a store file; nothing was sent");

    // The diff is built only to print it or to ask; with --yes it is never computed.
    if (action == "diff" || asks)
    {
        const auto diff = StoreDiff::of (model, bytes);

        if (action == "diff")
        {
            std::cout << (asJson ? diff.json (model) : diff.text (model)) << std::flush;
            return done;
        }

        // Answering no exits as bad input, with nothing sent.
        if (! confirmed (diff.text (model)))
            return fail (badInput, "not loaded; nothing was sent");
    }

    // isStore has loaded these very bytes: they are a store.
    (void) StoreFile::loadBytes (model, bytes, nullptr);
    connected.racks->session().syncLabelFiles();

    // Waits on every connected slot, not only those the store named.
    if (! connected.racks->waitUntilSent (connected.slots))
        return fail (unreachable, "the store's commands could not be sent");

    return done;
}
