#pragma once

#include "model/RackModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The network control panel, shown in the setup panel's "Setup" dialog: the racks that discovery
// found, their tick boxes, device information and the device actions. Message thread only.
class Options : public juce::Component
{
public:
    static constexpr int width = 900;
    static constexpr int height = 220;

    explicit Options (RackModel& model);

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    RackModel& model;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Options)
};
