#pragma once

#include "model/RackModel.h"
#include "support/ModelSteps.h"
#include "support/RepaintCounter.h"

#include <gtest/gtest.h>

#include <memory>

// A panel on its own, driven tick by tick: the test calls the refresh timer's callback itself. Rack 0
// is selected unless a test selects otherwise.
template <typename Panel, int width>
struct PanelFixture : ::testing::Test
{
    PanelFixture()
    {
        panel.setBounds (0, 0, width, 217);
        model.user().selectRack (0);
        tick();
    }

    void tick() { panel.refresh(); }

    int value (int parameter, int rack = 0) const { return model.rack (rack).values[parameter]; }
    // The rack's value as a report brings it, once the worker has sent what was pending.
    void setValue (int parameter, int newValue, int rack = 0)
    {
        ModelSteps::sendPendingChanges (model, rack);
        model.reports (rack).applyReported (parameter, newValue);
    }
    bool flagged (int flagSlot, int rack = 0) const { return model.changeFlag (rack, flagSlot) != 0; }

    void clearFlags()
    {
        for (int r = 0; r < rackIndexCount; ++r)
            ModelSteps::sendPendingChanges (model, r);
    }

    bool anyValueOrFlagSet() const
    {
        for (int r = 0; r < rackIndexCount; ++r)
        {
            for (const auto& v : model.rack (r).values)
                if (v != 0)
                    return true;

            for (int k = 0; k < flagSlotCount; ++k)
                if (model.changeFlag (r, k) != 0)
                    return true;
        }

        return false;
    }

    // Puts the panel into a visible holder whose repaint requests are counted.
    RepaintCounter& countRepaints()
    {
        holder.setBounds (0, 0, 1200, 300);
        holder.setVisible (true);
        holder.addAndMakeVisible (panel);
        counter = std::make_unique<RepaintCounter> (holder);
        return *counter;
    }

    RackModel model;
    Panel panel { &model };
    juce::Component holder;                      // outlives the counter, which hooks it
    std::unique_ptr<RepaintCounter> counter;
};
