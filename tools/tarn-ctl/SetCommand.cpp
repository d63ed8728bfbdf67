/*
 * Carries out the set command. Every KEY=VALUE is parsed into a control address and raw value
 * text. The whole list is checked on a scratch model twice: first with all values zero, then with
 * the connected rack's reported values and phantom locks. Only when both checks pass are the
 * values applied, in order, to the live model. The command then syncs label files and waits until
 * the rack's commands are sent, so exit codes tell bad input from an unreachable rack.
 */
#include "Commands.h"
#include "RackArguments.h"

#include "automation/RackControls.h"

#include <iostream>

namespace
{
    const char* const setHelp = R"(usage: tarn-ctl set RACK KEY=VALUE... [--sweep ADDR[,ADDR...]]

Sets values of one rack by the front panel's rules, in the order given, and ends once every
command is on the wire. Keys are the OSC names: chC.NAME for channel C (1..8) and NAME for the
rack-wide settings, for example:

  tarn-ctl set 192.168.1.20 ch3.input=mic ch3.gain=40 ch3.phantom=1 mono=0

Channel keys: gain (dB of the current input: mic 20..70, line -20..20, DI 30..60; clamped and
rounded), input (mic, line, di or 0..2), phantom, pad, lowz, phase, front, filter (0 or 1), name,
notes (letters, digits, blank and - _ / . * ( )). Rack keys: mono, lock, power (0 or 1), headphone
(0..14), routing (the headphone routing word). Phantom power and low impedance need the mic input;
front stays on with DI.

Every value is checked first, against the rack's state as it reports it: when one is refused,
nothing is sent. Exit codes: 0 sent; 1 the rack could not be reached; 2 bad input.
)";

    // The address comes from parseKey for rack button 1; the value stays text and is turned into a
    // value by valueFromText each time it is applied.
    struct Assignment
    {
        ControlTable::Address address;
        juce::String text;
    };

    // Parses KEY=VALUE for rack button 1 (the only rack the tool controls).
    std::optional<Assignment> parseAssignment (const juce::String& argument, juce::String& error)
    {
        if (! argument.contains ("="))
        {
            error = "\"" + argument + "\" is not KEY=VALUE";
            return std::nullopt;
        }

        // Only the first = splits, so "name=a=b" gives key "name" and value "a=b".
        const auto key = argument.upToFirstOccurrenceOf ("=", false, false);
        const auto parsed = ControlTable::parseKey (key, 1);

        if (! parsed.address)
        {
            error = key + ": " + parsed.error;
            return std::nullopt;
        }

        return Assignment { *parsed.address, argument.fromFirstOccurrenceOf ("=", false, false) };
    }

    // Applies every assignment to a model made only for this check: one connected rack in slot 0 with
    // the given values and phantom locks (the rack's, or all zero and none before it is reached). The first refusal, or empty.
    juce::String check (const std::vector<Assignment>& assignments, const RackModel* state, int stateSlot)
    {
        RackModel scratch;
        auto edits = scratch.user();
        edits.selectRack (0);
        edits.setButtonEntry (0, 0);
        edits.setSlotOfEntry (0, 0);

        for (int p = 0; p < Param::valueCount; ++p)
            edits.setValue (p, state != nullptr ? (int) state->rack (stateSlot).values[p] : 0, 0);

        // Set after the copy, so the rack counts as connected in both checks, including the one
        // where every copied value is zero.
        edits.setValue (Param::commsConnected, 1, 0);

        // The rack's phantom locks hold in the check; before the rack is reached any MAC stands in.
        edits.texts (0).macAddress = state != nullptr ? state->rack (stateSlot).macAddress : juce::String ("not reached yet");

        if (state != nullptr)
            edits.phantomLocks() = state->phantomLocks();

        RackControls controls (scratch);

        // Assignments go in list order on one model, so each sees the earlier ones, as
        // ch3.phantom=1 after ch3.input=mic in the help's example.
        for (const auto& a : assignments)
            if (const auto reason = controls.set (a.address, RackControls::valueFromText (*a.address.control, a.text));
                reason.isNotEmpty())
                return ControlTable::keyOf (a.address) + "=" + a.text + ": " + reason;

        return {};
    }
}

int Commands::set (juce::StringArray arguments)
{
    const auto options = readOptions (arguments, { "--sweep" });

    if (options.help)
        return help (setHelp);

    if (options.error.isNotEmpty())
        return fail (badInput, options.error);

    if (arguments.size() < 2)
        return fail (badInput, "set takes RACK and at least one KEY=VALUE (see --help)");

    std::vector<Assignment> assignments;

    // arguments[0] is RACK; a single pair that does not parse fails the command before any check
    // or connection.
    for (int i = 1; i < arguments.size(); ++i)
    {
        juce::String error;

        if (const auto assignment = parseAssignment (arguments[i], error))
            assignments.push_back (*assignment);
        else
            return fail (badInput, error + " (see --help)");
    }

    // What can be told without the rack (types, ranges, the rules within the list itself) is refused
    // before anything is reached.
    if (const auto refused = check (assignments, nullptr, 0); refused.isNotEmpty())
        return fail (badInput, refused + "; nothing was sent");

    // Only RACK is connected; slots[0] and rows[0] are that rack.
    auto connected = connectRacks (options.sweep, { arguments[0] });

    if (connected.exitCode != 0)
        return connected.exitCode;

    auto& model = connected.racks->model();
    const int slot = connected.slots[0];

    // The second check sees the rack's real values, so a rule such as phantom needing the mic
    // input is judged against the input the rack reports.
    if (const auto refused = check (assignments, &model, slot); refused.isNotEmpty())
        return fail (badInput, refused + "; nothing was sent");

    RackControls controls (model);
    const int rack = controls.rackOfSlot (slot);

    // Each assignment is a copy, so its rack can be replaced by the connected rack's button
    // number; the result of set is not read, as the same list has just passed check on a copy of
    // this state.
    for (auto a : assignments)
    {
        a.address.rack = rack;
        controls.set (a.address, RackControls::valueFromText (*a.address.control, a.text));
    }

    connected.racks->session().syncLabelFiles();

    // When waitUntilSent reports false, the command exits as unreachable (code 1 by the help),
    // although the values are already in the model.
    if (! connected.racks->waitUntilSent ({ slot }))
        return fail (unreachable, connected.racks->describe (connected.rows[0]) + ": the commands could not be sent");

    return done;
}
