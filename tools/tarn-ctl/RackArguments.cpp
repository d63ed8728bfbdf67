/*
 * Sweeps, maps each name to a row of the found racks and connects, stopping at the first failure
 * with its exit code and its message already printed. The racks object goes back to the caller in
 * every case, so on success the connected session stays alive for the command.
 */
#include "RackArguments.h"

#include "Commands.h"

ConnectedRacks connectRacks (const SweepAddresses& sweep, const juce::StringArray& names)
{
    ConnectedRacks result;
    result.racks = std::make_unique<HeadlessRacks> (sweep, names);
    auto& racks = *result.racks;

    if (! racks.sweep())
    {
        result.exitCode = Commands::fail (Commands::unreachable, "the sweep did not end in time");
        return result;
    }

    std::vector<int> rows;

    // One missing name ends the command before any rack is ticked.
    for (const auto& name : names)
    {
        const int row = racks.rowOf (name);

        if (row < 0)
        {
            result.exitCode = Commands::fail (Commands::unreachable, "rack \"" + name + "\" was not found (\"tarn-ctl scan\" lists "
                                              "the racks found; --sweep ADDR sweeps another network)");
            return result;
        }

        rows.push_back (row);
    }

    if (const auto problem = racks.connect (rows); problem.isNotEmpty())
    {
        result.exitCode = Commands::fail (Commands::unreachable, problem);
        return result;
    }

    result.rows = rows;

    // Every slot is known by this point, because connect waited until each row had one.
    for (const int row : rows)
        result.slots.push_back (racks.slotOfRow (row));

    return result;
}
