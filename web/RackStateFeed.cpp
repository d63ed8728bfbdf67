/*
 * Keeps the last value sent for each rack's presence and for every control key of each rack. On
 * each look it compares these against the model and sends the entries that differ as one JSON
 * message. The change watch triggers a look only while someone listens. everything runs a look
 * first, so the full snapshot it returns follows anything that look just sent.
 */
#include "web/RackStateFeed.h"

#include <boost/json.hpp>

namespace
{
    bool differs (const juce::var& a, const juce::var& b)
    {
        // A string and a number that compare equal as var still count as different, so a value
        // that changes its type goes out.
        return a.isString() != b.isString() || a != b;
    }

    boost::json::value jsonOf (const juce::var& v)
    {
        if (v.isString())  return boost::json::string (v.toString().toStdString());
        if (v.isDouble())  return (double) v;
        if (v.isInt() || v.isInt64()) return (std::int64_t) (juce::int64) v;
        // Values of any other type are sent as null.
        return nullptr;
    }
}

RackStateFeed::RackStateFeed (RackModel& model, Send sendChanges)
    : controls (model), send (std::move (sendChanges)), changes (model, shortestGapMs, [this] { look(); })
{
    for (int rack = 1; rack <= ControlTable::rackNumbers; ++rack)
    {
        shown.push_back ({ std::to_string (rack) + "/present", rack, std::nullopt, {} });

        for (const auto& address : ControlTable::addressesOfRack (rack))
            shown.push_back ({ std::to_string (rack) + "/" + ControlTable::keyOf (address).toStdString(), rack, address, {} });
    }

    // The starting values are taken now, so the first look sends only what changed after
    // construction.
    for (auto& entry : shown)
        entry.value = currentValue (entry);
}

void RackStateFeed::setListening (bool listening)
{
    changes.setWatching (listening);
}

juce::var RackStateFeed::currentValue (const Shown& entry) const
{
    if (! entry.address)
        return controls.slotOfRack (entry.rack) >= 0 ? 1 : 0;

    return controls.get (*entry.address);
}

void RackStateFeed::look()
{
    std::vector<size_t> changed;

    for (size_t i = 0; i < shown.size(); ++i)
    {
        auto value = currentValue (shown[i]);

        if (differs (value, shown[i].value))
        {
            shown[i].value = std::move (value);
            changed.push_back (i);
        }
    }

    if (! changed.empty())
        send (messageOf (changed));
}

std::string RackStateFeed::everything()
{
    look();

    std::vector<size_t> all (shown.size());

    for (size_t i = 0; i < all.size(); ++i)
        all[i] = i;

    return messageOf (all);
}

std::string RackStateFeed::messageOf (const std::vector<size_t>& indices) const
{
    boost::json::object values;

    for (auto i : indices)
        values[shown[i].key] = jsonOf (shown[i].value);

    return boost::json::serialize (boost::json::object { { "type", "values" }, { "values", std::move (values) } });
}
