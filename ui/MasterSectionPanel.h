#pragma once

#include "model/RackModel.h"
#include "ui/widgets/ButtonLit.h"
#include "ui/widgets/LedMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The rack-wide part of the front: power, the two rack actions (the second one red or, on a rack in
// ADAT mode, yellow), mono and headphone source buttons; the sample-rate row, the sync, USB, Dante,
// ADAT and connection lamps, the clickable unit-lock lamp and the clickable headphone routing matrix.
// User changes go through the model's user side (its guarded write, or an action request);
// refresh, called when the session announces a change, redraws from the model whatever differs.
// Everything runs on the message thread; the shown values are also written by the rack link's threads.
class MasterSectionPanel : public juce::Component,
                           public juce::Button::Listener
{
public:
    static constexpr int buttonCount = 6;

    explicit MasterSectionPanel (RackModel* model);
    ~MasterSectionPanel() override;

    void resized() override;

    // Redraws from the model whatever differs from what is shown.
    void refresh();

    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}
    void mouseDown (const juce::MouseEvent&) override;

    // The widgets, for those that look at the panel from outside (tests, the render tool).
    ButtonLit& getButton (int i) { return *buttons[i]; }
    LedMeter& getSampleRateRow() { return sampleRateRow; }
    LedMeter& getLockLamp() { return lockLed; }
    LedMeter& getRoutingMatrix() { return routingMatrix; }

    // The controls in the order the keyboard and screen readers go through them.
    std::vector<juce::Component*> controlsInFocusOrder();

private:
    // MasterSectionAccessibility.cpp: titles and values for screen readers.
    void describeControls();

    void stepRoutingLamp (juce::Point<int> position);
    void toggleUnitLock();

    RackModel* const model;
    bool fullRefresh = true;
    LedMeter sampleRateRow;
    LedMeter syncLed, usbLed, danteLed, adatLed;
    LedMeter lockLed;
    LedMeter connectionLed;
    LedMeter routingMatrix;
    juce::Array<juce::Point<int>> buttonSizes;
    juce::OwnedArray<ButtonLit> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterSectionPanel)
};
