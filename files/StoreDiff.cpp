/*
 * Works out what loading a store would change without touching the model. StoreDiff::of runs the
 * real store loader on a separate copy of the model's racks, then compares each matched slot of
 * the model with the same slot of the copy. The collected changes are rendered as marked lines, as
 * plain text built from those lines, and as JSON built from the same data. parameterName and
 * valueText supply the words that the lines and the JSON both use.
 */
#include "files/StoreDiff.h"

#include "files/StoreFile.h"
#include "model/ControlRules.h"

namespace
{
    // The model's racks as a load starts from them: MAC addresses, channel values, labels and notes.
    void copyRacks (const RackModel& from, RackModel& to)
    {
        auto user = to.user();
        user.selectRack (0);   // the values' guard acts only while a rack is selected
        // Copying the locks means the loader's phantom-lock check refuses the same channels on the
        // copy as it would on the model.
        user.phantomLocks() = from.phantomLocks();

        for (int s = 0; s < rackSlotCount; ++s)
        {
            const auto& source = from.rack (s);
            auto& texts = user.texts (s);
            texts.macAddress = source.macAddress;

            for (int c = 0; c < channelCount; ++c)
            {
                texts.channelLabel[c] = source.channelLabel[c];
                texts.channelNotes[c] = source.channelNotes[c];
            }

            for (int p = 0; p < Param::channelParameterCount; ++p)
                user.setValue (p, source.values[p], s);
        }
    }

    // Returns the first slot whose MAC matches exactly, or -1. Empty MACs never reach this, since
    // racksOf leaves empty sections out.
    int slotWithMac (const RackModel& model, const juce::String& mac)
    {
        for (int s = 0; s < rackSlotCount; ++s)
            if (model.rack (s).macAddress == mac)
                return s;

        return -1;
    }

    juce::String rackTitle (const RackModel& model, const StoreDiff::Rack& rack)
    {
        // This is a store MAC that no slot holds. The loader puts such a section's values into an
        // empty slot or the spare record, and the diff does not report them.
        if (rack.slot < 0)
            return "Rack " + rack.mac + ": not connected, nothing is sent to it";

        // Named as the racks list names them: the slot number is not the rack button's.
        const auto title = "Rack " + model.rack (rack.slot).deviceName.quoted() + " (" + rack.mac + ")";
        return rack.connected ? title : title + ": not connected, nothing is sent to it now";
    }
}

bool StoreDiff::ValueChange::turnsPhantomOn() const
{
    // Channel parameters are numbered base + channel, so subtracting the channel gives the base:
    // channel 3's phantom switch is Param::phantom + 3. Only a change from exactly 0 to nonzero
    // counts.
    return parameter - channel == Param::phantom && newValue != 0 && oldValue == 0;
}

StoreDiff StoreDiff::of (const RackModel& model, std::string_view storeBytes)
{
    // The load runs on this copy, so the real model is left as it is. The null listener keeps the
    // setup panel from showing the loaded texts.
    RackModel loaded;
    copyRacks (model, loaded);

    StoreDiff diff;
    diff.isStore = StoreFile::loadBytes (loaded, storeBytes, nullptr).ok();

    if (! diff.isStore)
        return diff;

    // Each non-empty section gives one entry, in section order. A MAC that appears in two sections
    // gives two entries on the same slot, and both show the result of the two sections together.
    for (const auto& mac : StoreFile::racksOf (storeBytes))
    {
        Rack rack;
        rack.mac = mac;
        rack.slot = slotWithMac (model, mac);
        // An unmatched rack is never connected, so hasNotConnectedRacks counts it too.
        rack.connected = rack.slot >= 0 && model.linkState (rack.slot) == LinkState::connected;

        if (rack.slot >= 0)
        {
            const auto& before = model.rack (rack.slot);
            const auto& after = loaded.rack (rack.slot);

            for (int c = 0; c < channelCount; ++c)
            {
                // Parameter numbers step by channelCount from c, so this loop visits every
                // parameter of channel c: c, c + channelCount, c + 2 × channelCount and so on.
                for (int p = c; p < Param::channelParameterCount; p += channelCount)
                    if (before.values[p] != after.values[p])
                        rack.values.push_back ({ c, p, before.values[p], after.values[p] });

                if (before.channelLabel[c] != after.channelLabel[c])
                    rack.texts.push_back ({ c, false, before.channelLabel[c], after.channelLabel[c] });

                if (before.channelNotes[c] != after.channelNotes[c])
                    rack.texts.push_back ({ c, true, before.channelNotes[c], after.channelNotes[c] });
            }
        }

        diff.racks.push_back (std::move (rack));
    }

    return diff;
}

bool StoreDiff::turnsPhantomOn() const
{
    for (const auto& rack : racks)
        for (const auto& change : rack.values)
            if (change.turnsPhantomOn())
                return true;

    return false;
}

bool StoreDiff::hasNotConnectedRacks() const
{
    for (const auto& rack : racks)
        if (! rack.connected)
            return true;

    return false;
}

bool StoreDiff::changesAnything() const
{
    // Only matched racks ever hold changes, so a store whose racks are all unmatched reports no
    // change here.
    for (const auto& rack : racks)
        if (! rack.values.empty() || ! rack.texts.empty())
            return true;

    return false;
}

juce::String StoreDiff::parameterName (int parameter)
{
    // A parameter with no table row, or with an empty store name, is shown by its number.
    if (const auto* row = ParameterTable::rowOf (parameter); row != nullptr && *row->storeName != 0)
        return row->storeName;

    return "parameter " + juce::String (parameter);
}

juce::String StoreDiff::valueText (int parameter, int value)
{
    // A gain parameter is its input's base plus the channel, so this loop finds which input the
    // parameter belongs to, if any, and shows the value's step in dB.
    const auto channel = RackModel::channelOf (parameter);

    for (int input = 0; input < ControlRules::inputCount; ++input)
        if (parameter == ControlRules::gainRange (input).parameterBase + channel)
            return juce::String (ControlRules::dbOfStep (input, value)) + " dB";

    if (parameter == Param::inputSelect + channel)
    {
        return juce::isPositiveAndBelow (value, ControlRules::inputCount) ? ControlRules::inputNames[value] : juce::String (value);
    }

    // Every other parameter is shown as a switch, so any nonzero value reads as on.
    return value != 0 ? "on" : "off";
}

std::vector<StoreDiff::Line> StoreDiff::lines (const RackModel& model) const
{
    if (! isStore)
        return { { "not a store", Mark::notConnected } };

    std::vector<Line> out;

    for (const auto& rack : racks)
    {
        out.push_back ({ rackTitle (model, rack), rack.connected ? Mark::rack : Mark::notConnected });

        // Only a matched rack can show no change. An unmatched rack gets just its title line,
        // because nothing was compared for it.
        if (rack.slot >= 0 && rack.values.empty() && rack.texts.empty())
            out.push_back ({ "  no change", Mark::none });

        // A rack's value changes all come before its text changes. Channels are shown counting
        // from 1.
        for (const auto& change : rack.values)
        {
            const bool phantomOn = change.turnsPhantomOn();
            out.push_back ({ "  ch" + juce::String (change.channel + 1) + " " + parameterName (change.parameter) + ": "
                                 + valueText (change.parameter, change.oldValue) + " -> "
                                 + valueText (change.parameter, change.newValue) + (phantomOn ? "   ! PHANTOM ON (48 V)" : ""),
                             phantomOn ? Mark::phantomOn : Mark::none });
        }

        for (const auto& change : rack.texts)
            out.push_back ({ "  ch" + juce::String (change.channel + 1) + (change.notes ? " notes: " : " name: ")
                                 + change.oldText.quoted() + " -> " + change.newText.quoted(),
                             Mark::none });
    }

    return out;
}

juce::String StoreDiff::text (const RackModel& model) const
{
    juce::String out;

    // Each line ends with a newline, the last one included. A store with no racks gives an empty
    // string.
    for (const auto& line : lines (model))
        out << line.text << "\n";

    return out;
}

juce::String StoreDiff::json (const RackModel& model) const
{
    juce::Array<juce::var> rackList;

    for (const auto& rack : racks)
    {
        // Each DynamicObject is reference counted and owned by the var that wraps it, so nothing
        // is deleted here.
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("mac", rack.mac);
        entry->setProperty ("device", rack.slot >= 0 ? juce::var (model.rack (rack.slot).deviceName) : juce::var());
        entry->setProperty ("connected", rack.connected);

        juce::Array<juce::var> values;

        for (const auto& change : rack.values)
        {
            auto* item = new juce::DynamicObject();
            item->setProperty ("channel", change.channel + 1);
            item->setProperty ("control", parameterName (change.parameter));
            item->setProperty ("old", valueText (change.parameter, change.oldValue));
            item->setProperty ("new", valueText (change.parameter, change.newValue));
            item->setProperty ("phantomOn", change.turnsPhantomOn());
            values.add (juce::var (item));
        }

        juce::Array<juce::var> texts;

        for (const auto& change : rack.texts)
        {
            auto* item = new juce::DynamicObject();
            item->setProperty ("channel", change.channel + 1);
            item->setProperty ("field", change.notes ? "notes" : "name");
            item->setProperty ("old", change.oldText);
            item->setProperty ("new", change.newText);
            texts.add (juce::var (item));
        }

        entry->setProperty ("values", values);
        entry->setProperty ("texts", texts);
        rackList.add (juce::var (entry));
    }

    auto* root = new juce::DynamicObject();
    root->setProperty ("phantomOn", turnsPhantomOn());
    root->setProperty ("notConnected", hasNotConnectedRacks());
    root->setProperty ("racks", rackList);
    // Passing true puts the JSON on one line, and the newline then ends the output.
    return juce::JSON::toString (juce::var (root), true) + "\n";
}
