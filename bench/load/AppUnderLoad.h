#pragma once

#include "comms/RackLinkWorker.h"
#include "model/RackModel.h"
#include "ui/MasterSectionPanel.h"
#include "ui/ChannelStripPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The application's core as the main screen builds it, without the setup panel (so no network sweep
// starts): the model, the eight rack workers and the two front panels, held where the window holds
// them. A small stand-in does the setup panel's part of the rack link. Everything here is built, used
// and destroyed on the message thread, except where a member says otherwise.

// Every refresh tick of the two panels, as the message thread ran it: when it started, how long the
// refresh took and how long painting what it marked dirty took (wall time, which includes any time
// the thread waited for a core), and the CPU time the message thread spent on both. Message thread
// only.
struct TickLog
{
    struct Tick
    {
        double start;   // steady seconds
        double refresh; // seconds
        double paint;   // seconds; 0 when nothing was dirty
        double cpu;     // seconds of the message thread's CPU time for refresh and paint
    };

    std::vector<Tick> channelStrip, masterSection;

    // Called after each channel strip tick with the time its refresh ended.
    std::function<void (double endTime)> afterChannelRefresh;
};

// Stands in for the window: draws the front-panel picture as the main screen does and paints what the
// panels mark dirty into an offscreen image with the software renderer, as the window would, so that
// painting is part of the message thread's load.
class FrontHolder : public juce::Component
{
public:
    FrontHolder();
    ~FrontHolder() override;

    void paint (juce::Graphics&) override;

    // Paints the region marked dirty since the last call; false when nothing was dirty.
    bool paintDirtyRegion();

private:
    struct DirtyRegion;

    juce::RectangleList<int> dirty;
    juce::Image canvas;
    juce::Image background;
};

class AppUnderLoad
{
public:
    // Builds the model, starts the eight workers (each waits startDelayMs before it connects), then the
    // channel strip and master section panels, in the main screen's order.
    AppUnderLoad (int startDelayMs, TickLog&);
    ~AppUnderLoad();

    // Puts a rack into a slot as the slot assignment does: identity and address first, then the
    // reconnect request.
    void assign (int slot, const juce::String& address);

    // Selects a rack as a rack button of the setup panel does.
    void select (int slot);

    // The setup panel's re-tick of a rack: the slot's worker reconnects.
    void requestReconnect (int slot);

    // Tears everything down in the main screen's order (workers, then panels, then the model) and
    // returns the seconds it took. Once closed, nothing else may be called.
    double close();

    RackModel& model() { return *rackModel; }
    ChannelStripPanel& channelPanel() { return *channelStrip; }
    MasterSectionPanel& masterPanel() { return *masterSection; }
    const juce::String& addressOf (int slot) const { return addresses[(size_t) slot]; }

private:
    class SetupStandIn;

    std::unique_ptr<RackModel> rackModel;
    std::array<std::unique_ptr<RackLinkWorker>, rackSlotCount> workers;
    std::unique_ptr<FrontHolder> holder;
    std::unique_ptr<ChannelStripPanel> channelStrip;
    std::unique_ptr<MasterSectionPanel> masterSection;
    std::unique_ptr<SetupStandIn> setupStandIn;
    std::array<juce::String, rackSlotCount> addresses;
};
