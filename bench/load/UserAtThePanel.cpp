#include "UserAtThePanel.h"

#include "Emulators.h"
#include "MessageThread.h"

#include "comms/RackProtocol.h"

#include <array>
#include <cmath>
#include <limits>

namespace
{
    juce::String toHex (const RackProtocol::Command& bytes)
    {
        return juce::String::toHexString (bytes.data(), (int) bytes.size(), 0);
    }

    // The emulator's log times and ours come from the same clock; this covers their rounding.
    constexpr double clockTolerance = 0.0001;

    constexpr int scribbledParameter = Param::lineGain + 5;
    constexpr int scribbledValue = 99;
}

void UserAtThePanel::selectRack (int slot)
{
    onMessageThread ([&] { app.select (slot); });
}

void UserAtThePanel::makeChange()
{
    // Channels 0..6 by turns get a knob move or a pad click; the eighth change of a round is a mono
    // click. So the same channel (or the rack-wide settings) of a rack changes at most once a round.
    enum Kind { knobMove, padClick, monoClick };
    const int channel = changesMade % channelCount;
    const Kind kind = channel == channelCount - 1 ? monoClick : (changesMade / channelCount) % 2 == 0 ? knobMove : padClick;
    ++changesMade;

    onMessageThread ([&] {
        // Taken before the click: no command for this change can arrive before it.
        const auto startedAt = wallSeconds();
        auto& model = app.model();
        const int rack = model.selectedRack();
        int flagSlot = channel;

        if (rack == noRack)
            return;

        // What the rack must get: its values as they stand before the click, with the user's change.
        // (Read back from the model afterwards, a value could already be the rack's old one again: the
        // worker may have sent the change and a report from before it been applied since.)
        std::array<int, Param::valueCount> intended;
        for (int p = 0; p < Param::valueCount; ++p)
            intended[p] = model.rack (rack).values[p];

        const auto toggled = [] (int value) { return value <= 0 ? 1 : 0; };

        if (kind == knobMove)
        {
            // A knob only reports a move to a new position; the one shown may still be another rack's.
            auto& knob = app.channelPanel().getKnob (Param::micGain + channel);
            int step = (intended[Param::micGain + channel] + 17) % 51;
            if (std::lround (knob.getValue() * 50) == step)
                step = (step + 1) % 51;
            knob.setValue (step / 50.0, juce::sendNotificationSync);
            intended[Param::micGain + channel] = step;
        }
        else if (kind == padClick)
        {
            app.channelPanel().buttonClicked (&app.channelPanel().getButton (ChannelStripPanel::buttonsPerChannel * channel + 1));
            intended[Param::pad + channel] = toggled (intended[Param::pad + channel]);
        }
        else
        {
            app.masterPanel().buttonClicked (&app.masterPanel().getButton (4));
            intended[Param::mono] = toggled (intended[Param::mono]);
            flagSlot = rackWideFlag;
        }

        for (int p = 0; p < Param::valueCount; ++p)
            scratch.reports (rack).applyReported (p, intended[(size_t) p]);

        expected.push_back ({ app.addressOf (rack), RackProtocol::makeSettingsCommand (scratch, rack, flagSlot), startedAt });
    });
}

void UserAtThePanel::keepRoomFor (int changes)
{
    expected.reserve ((size_t) changes);
}

UserAtThePanel::Delivery UserAtThePanel::waitForDelivery (
    const std::function<std::vector<testsupport::LogLine>()>& readLogs, int timeoutMs) const
{
    Delivery delivery;
    delivery.made = (int) expected.size();

    waitUntil ([&] {
        const auto log = readLogs();
        std::vector<double> latencies;
        delivery.missing.clear();
        delivery.superseded = 0;

        for (size_t i = 0; i < expected.size(); ++i)
        {
            const auto& change = expected[i];
            const auto changeHex = toHex (change.command);
            const auto target = changeHex.substring (0, 4); // command code and channel

            // Until the next change of the same channel of the same rack, if any.
            double until = std::numeric_limits<double>::max();
            for (size_t j = i + 1; j < expected.size(); ++j)
            {
                if (expected[j].rack == change.rack && expected[j].command[0] == change.command[0]
                    && expected[j].command[1] == change.command[1])
                {
                    until = expected[j].madeAt;
                    break;
                }
            }

            // The commands for that channel in the meantime; the last of them must carry the change
            // (one built just before the change may still arrive after it).
            const testsupport::LogLine* last = nullptr;
            double firstWithChange = -1;

            for (const auto& line : log)
            {
                if (line.rack == change.rack && line.isFrame ("in") && line.payload.startsWith (target)
                    && line.time >= change.madeAt - clockTolerance && line.time < until)
                {
                    last = &line;
                    if (firstWithChange < 0 && line.payload == changeHex)
                        firstWithChange = line.time;
                }
            }

            if (last == nullptr && until < std::numeric_limits<double>::max())
                ++delivery.superseded; // changed again before its worker came to it: sent once, as designed
            else if (last == nullptr)
                delivery.missing.add (change.rack + " " + changeHex + " (nothing sent)");
            else if (last->payload != changeHex)
                delivery.missing.add (change.rack + " " + changeHex + " (sent " + last->payload + ")");
            else
                latencies.push_back (juce::jmax (0.0, firstWithChange - change.madeAt) * 1000.0);
        }

        delivery.arrived = (int) latencies.size();
        delivery.latencyMs = ProcessFigures::summarise (latencies);
        return delivery.missing.isEmpty();
    }, std::chrono::milliseconds (timeoutMs), std::chrono::milliseconds (250));

    return delivery;
}

juce::String UserAtThePanel::Delivery::describe() const
{
    auto text = juce::String (arrived) + " of " + juce::String (made);
    if (superseded > 0)
        text << ", " << superseded << " changed again before being sent";
    if (! missing.isEmpty())
        text << ", " << missing.size() << " lost, first: " << missing[0];
    return text;
}

int UserAtThePanel::reportsApplied (int firstSlot, int lastSlot, int timeoutMs)
{
    std::vector<int> before;
    onMessageThread ([&] {
        for (int slot = firstSlot; slot <= lastSlot; ++slot)
        {
            before.push_back (app.model().rack (slot).values[scribbledParameter]);
            app.model().reports (slot).applyReported (scribbledParameter, scribbledValue);
        }
    });

    const auto countRestored = [&] {
        int restored = 0;
        for (int slot = firstSlot; slot <= lastSlot; ++slot)
            restored += app.model().rack (slot).values[scribbledParameter] != scribbledValue ? 1 : 0;
        return restored;
    };

    waitUntil ([&] { return countRestored() == lastSlot - firstSlot + 1; }, std::chrono::milliseconds (timeoutMs));
    const int restored = countRestored();

    onMessageThread ([&] {
        for (int slot = firstSlot; slot <= lastSlot; ++slot)
        {
            if (app.model().rack (slot).values[scribbledParameter] == scribbledValue)
                app.model().reports (slot).applyReported (scribbledParameter, before[(size_t) (slot - firstSlot)]);
        }
    });

    return restored;
}
