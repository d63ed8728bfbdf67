#include "UserAtThePanel.h"

#include "Emulators.h"
#include "MessageThread.h"

#include "comms/RackProtocol.h"

#include <cmath>

namespace
{
    juce::String toHex (const RackProtocol::Command& bytes)
    {
        return juce::String::toHexString (bytes.data(), (int) bytes.size(), 0);
    }

    constexpr int scribbledParameter = Param::lineGain + 5;
    constexpr int scribbledValue = 99;
}

void UserAtThePanel::selectRack (int slot)
{
    onMessageThread ([&] { app.select (slot); });
}

void UserAtThePanel::makeChange()
{
    const int kind = (changesMade / channelCount) % 3;
    const int channel = changesMade % channelCount;
    ++changesMade;

    onMessageThread ([&] {
        auto& model = app.model();
        const int rack = model.selectedRack;
        int flagSlot = channel;

        if (rack == noRack)
            return;

        if (kind == 0)
        {
            // A knob only reports a move to a new position; the one shown may still be another rack's.
            auto& knob = app.channelPanel().getKnob (Param::micGain + channel);
            int step = (model.racks[rack].values[Param::micGain + channel] + 17) % 51;
            if (std::lround (knob.getValue() * 50) == step)
                step = (step + 1) % 51;
            knob.setValue (step / 50.0, juce::sendNotificationSync);
        }
        else if (kind == 1)
        {
            app.channelPanel().buttonClicked (&app.channelPanel().getButton (MicScreen::buttonsPerChannel * channel + 1));
        }
        else
        {
            app.masterPanel().buttonClicked (&app.masterPanel().getButton (4));
            flagSlot = rackWideFlag;
        }

        expected.push_back ({ app.addressOf (rack), toHex (RackProtocol::makeSettingsCommand (model, rack, flagSlot)),
                              wallSeconds() });
    });
}

UserAtThePanel::Delivery UserAtThePanel::waitForDelivery (
    const std::function<std::vector<testsupport::LogLine>()>& readLogs, int timeoutMs) const
{
    Delivery delivery;
    delivery.made = (int) expected.size();

    waitFor ([&] {
        const auto log = readLogs();
        std::vector<double> latencies;
        delivery.missing.clear();

        for (const auto& change : expected)
        {
            double receivedAt = -1;

            for (const auto& line : log)
            {
                if (line.rack == change.rack && line.isFrame ("in") && line.payload == change.payloadHex
                    && line.time >= change.madeAt - 0.002)
                {
                    receivedAt = line.time;
                    break;
                }
            }

            if (receivedAt < 0)
                delivery.missing.add (change.rack + " " + change.payloadHex);
            else
                latencies.push_back (juce::jmax (0.0, receivedAt - change.madeAt) * 1000.0);
        }

        delivery.arrived = (int) latencies.size();
        delivery.latencyMs = ProcessFigures::summarise (latencies);
        return delivery.missing.isEmpty();
    }, timeoutMs, 250);

    return delivery;
}

bool UserAtThePanel::reportsApplied (int slot, int timeoutMs)
{
    int before = 0;
    onMessageThread ([&] {
        auto& value = app.model().racks[slot].values[scribbledParameter];
        before = value;
        value = scribbledValue;
    });

    const bool restored = waitFor ([&] { return app.model().racks[slot].values[scribbledParameter] != scribbledValue; },
                                   timeoutMs);

    if (! restored)
        onMessageThread ([&] { app.model().racks[slot].values[scribbledParameter] = before; });

    return restored;
}
