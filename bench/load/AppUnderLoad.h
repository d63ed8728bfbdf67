#pragma once

#include "session/RackSession.h"
#include "ui/MasterSectionPanel.h"
#include "ui/ChannelStripPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The application as it runs, without the setup panel: a rack session (which sweeps nothing, and keeps
// its settings and label files in a folder of its own) and the two front panels, held where the window
// holds them. Everything here is built, used and destroyed on the message thread, except where a
// member says otherwise.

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
    // Builds the session (its eight workers each wait startDelayMs before they connect) and waits for
    // its sweep of nothing to end, then builds the channel strip and master section panels.
    AppUnderLoad (int startDelayMs, TickLog&);
    ~AppUnderLoad();

    // Puts a rack into a slot as the slot assignment does: identity and address first, then the
    // reconnect request.
    void assign (int slot, const juce::String& address);

    // Selects a rack as a rack button of the setup panel does.
    void select (int slot);

    // The setup panel's re-tick of a rack: the slot's worker reconnects.
    void requestReconnect (int slot);

    // Tears everything down in the application's order (panels, then the session) and returns the
    // seconds it took. Once closed, nothing else may be called.
    double close();

    RackModel& model() { return session->model(); }
    ChannelStripPanel& channelPanel() { return *channelStrip; }
    MasterSectionPanel& masterPanel() { return *masterSection; }
    const juce::String& addressOf (int slot) const { return addresses[(size_t) slot]; }

private:
    class TimedRefresh;

    juce::TemporaryFile dataFolder;
    std::unique_ptr<RackSession> session;
    std::unique_ptr<FrontHolder> holder;
    std::unique_ptr<ChannelStripPanel> channelStrip;
    std::unique_ptr<MasterSectionPanel> masterSection;
    std::unique_ptr<TimedRefresh> refresher;
    std::array<juce::String, rackSlotCount> addresses;
};
