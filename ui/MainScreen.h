#pragma once

#include "comms/RackLinkWorker.h"
#include "model/RackModel.h"
#include "ui/SetupPanel.h"
#include "ui/MasterSectionPanel.h"
#include "ui/ChannelStripPanel.h"
#include "ui/widgets/FocusRing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

// The window's single content component. It owns everything that lives as long as the window: the
// shared rack model, the eight rack workers and the three panels. Construction and destruction run on
// the message thread; the destructor stops the workers first and drops the model last, so no worker
// thread or panel timer can touch a destroyed model.
//
// It also holds the keyboard together: Tab and Shift+Tab go through the controls in reading order
// (the top bar, channel by channel, the master section, the name and notes fields), with the focus
// ring round the focused one; screen readers step through the same order, the lamps included. Space
// presses a focused button; Ctrl+S saves a store, Ctrl+O loads one, Ctrl+1..8 choose a rack (Cmd on
// macOS).
class MainScreen : public juce::Component
{
public:
    static constexpr int width = 1185;
    static constexpr int height = 338;
    static constexpr int backgroundTop = 30;

    // places: the networks the discovery sweeps and the folders of the settings and label files.
    explicit MainScreen (SetupPanel::Places places);
    ~MainScreen() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // Every control in reading order; what the keyboard and screen readers go through.
    std::vector<juce::Component*> controlsInFocusOrder();
    FocusRing& getFocusRing() { return focusRing; }

    RackModel& getModel() { return *model; }
    ChannelStripPanel& getChannelPanel() { return *channelPanel; }
    MasterSectionPanel& getMasterPanel() { return *masterPanel; }
    SetupPanel& getSetupPanel() { return *setupPanel; }

private:
    // Declaration order is construction order: the model first, then the eight rack workers (worker k
    // serves slot k), then the channel strip, master section and setup panels. The destructor stops the
    // workers first and drops the model last.
    std::unique_ptr<RackModel> model;
    std::array<std::unique_ptr<RackLinkWorker>, rackSlotCount> workers;
    std::unique_ptr<ChannelStripPanel> channelPanel;
    std::unique_ptr<MasterSectionPanel> masterPanel;
    std::unique_ptr<SetupPanel> setupPanel;
    ScalableImage background;
    FocusRing focusRing;

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    std::unique_ptr<juce::ComponentTraverser> createFocusTraverser() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainScreen)
};
