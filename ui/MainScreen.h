#pragma once

#include "session/RackSession.h"
#include "ui/SetupPanel.h"
#include "ui/MasterSectionPanel.h"
#include "ui/ChannelStripPanel.h"
#include "ui/widgets/FocusRing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

// The window's single content component: the channel strip, master section and setup panels over the
// front-panel picture, all showing and editing the one rack session, which outlives them. The front
// panels are refreshed when the session announces a change, so an idle screen does no work. Message
// thread only.
//
// It also holds the keyboard together: Tab and Shift+Tab go through the controls in reading order
// (the top bar, channel by channel, the master section, the name and notes fields), with the focus
// ring round the focused one; screen readers step through the same order, the lamps included. Space
// presses a focused button; Ctrl+S saves a store, Ctrl+O loads one, Ctrl+1..8 choose a rack (Cmd on
// macOS).
class MainScreen : public juce::Component,
                   private RackSession::Listener
{
public:
    static constexpr int width = 1185;
    static constexpr int height = 338;
    static constexpr int backgroundTop = 30;

    explicit MainScreen (RackSession& session);
    ~MainScreen() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // Every control in reading order; what the keyboard and screen readers go through.
    std::vector<juce::Component*> controlsInFocusOrder();
    FocusRing& getFocusRing() { return focusRing; }

    RackModel& getModel() { return session.model(); }
    ChannelStripPanel& getChannelPanel() { return *channelPanel; }
    MasterSectionPanel& getMasterPanel() { return *masterPanel; }
    SetupPanel& getSetupPanel() { return *setupPanel; }

private:
    void rackStateChanged() override;

    RackSession& session;
    std::unique_ptr<ChannelStripPanel> channelPanel;
    std::unique_ptr<MasterSectionPanel> masterPanel;
    std::unique_ptr<SetupPanel> setupPanel;
    ScalableImage background;
    FocusRing focusRing;

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    std::unique_ptr<juce::ComponentTraverser> createFocusTraverser() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainScreen)
};
