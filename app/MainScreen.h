#pragma once

#include "comms/RackComms.h"
#include "model/RackModel.h"
#include "setup/ScreenOptions.h"
#include "ui/MasterScreen.h"
#include "ui/MicScreen.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// The window's single content component. It owns everything that lives as long as the window: the
// shared rack model, the eight rack workers and the three panels. Construction and destruction run on
// the message thread; the destructor stops the workers first and drops the model last, so no worker
// thread or panel timer can touch a destroyed model.
class MainScreen : public juce::Component
{
public:
    static constexpr int width = 1185;
    static constexpr int height = 338;
    static constexpr int backgroundTop = 30;

    // places: the networks the discovery sweeps and the folders of the settings and label files.
    explicit MainScreen (ScreenOptions::Places places);
    ~MainScreen() override;

    void resized() override;
    void paint (juce::Graphics&) override;

    RackModel& getModel() { return *model; }
    MicScreen& getChannelPanel() { return *channelPanel; }
    MasterScreen& getMasterPanel() { return *masterPanel; }
    ScreenOptions& getSetupPanel() { return *setupPanel; }

private:
    // Declaration order is construction order: the model first, then the eight rack workers (worker k
    // serves slot k), then the channel strip, master section and setup panels. The destructor stops the
    // workers first and drops the model last.
    std::unique_ptr<RackModel> model;
    std::array<std::unique_ptr<RackComms>, rackSlotCount> workers;
    std::unique_ptr<MicScreen> channelPanel;
    std::unique_ptr<MasterScreen> masterPanel;
    std::unique_ptr<ScreenOptions> setupPanel;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainScreen)
};
