#pragma once

#include "session/RackSession.h"
#include "ui/SetupPanel.h"
#include "ui/MasterSectionPanel.h"
#include "ui/ChannelStripPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// The window's single content component: the channel strip, master section and setup panels over the
// front-panel picture, all showing and editing the one rack session, which outlives them. The front
// panels are refreshed when the session announces a change, so an idle screen does no work. Message
// thread only.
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
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainScreen)
};
