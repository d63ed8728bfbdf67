#pragma once

#include "model/RackModel.h"
#include "ui/widgets/ButtonLit.h"
#include "ui/widgets/GlyphDisplay.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/LedMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The eight channel strips of the selected rack: per channel a gain knob for each input (only the one
// of the chosen input is shown), a two-digit gain readout, six lit buttons, a signal lamp, the row of
// three input lamps and the picture of the front connector. User changes go through the model's user
// side (its one guarded write); refresh, called when the session announces a change, redraws from the
// model whatever differs. Everything runs on the message thread; the model's values are also written by
// the rack link's threads, and a change made during a refresh is announced again.
class ChannelStripPanel : public juce::Component,
                          public juce::Slider::Listener,
                  public juce::MultiTimer,
                  public juce::Button::Listener
{
public:
    static constexpr int longPressTimer = 1;
    static constexpr int longPressMs = 500;
    static constexpr int buttonsPerChannel = 6;
    static constexpr int inputButton = 3;      // the input-select button, j = 3 of a channel's buttons
    static constexpr int inputKinds = 3;       // mic, line, DI
    static constexpr int knobCount = 24;

    explicit ChannelStripPanel (RackModel* model);
    ~ChannelStripPanel() override;

    void resized() override;

    // Redraws from the model whatever differs from what is shown; everything after a new selection.
    void refresh();

    // Whether the next refresh redraws everything (the first one does, and the one after a new
    // selection).
    bool fullRefreshPending() const { return fullRefresh; }

    // Whether the release of a channel's input-select button ends a long press that has acted: it is
    // used up then and does not step the input.
    bool holdConsumed (int channel) const { return holdConsumedOf[channel]; }

    // The gain readout's scale of an input 0..2 (anything else counts as mic), from its range in
    // ParameterTable: the mic gain is rounded to the nearest dB, line and DI are cut toward zero.
    static GlyphDisplay::GainScale gainScaleOf (int input);

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override;
    void timerCallback (int timerId) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;

    // The context menu of a channel's strip (a right-click on the strip's background): its one item
    // marks the channel "no phantom", ticked while it is.
    static constexpr int phantomLockItem = 1;
    juce::PopupMenu channelMenu (int channel) const;

    // What the menu's item does: locks or frees the selected rack's channel against phantom power.
    void setPhantomLock (int channel, bool locked);

    // The widgets, for those that look at the panel from outside (tests, the render tool).
    Knob& getKnob (int k) { return *knobs[k]; }
    ButtonLit& getButton (int i) { return *buttons[i]; }
    GlyphDisplay& getReadout (int channel) { return *readouts[channel]; }
    LedMeter& getInputRow (int channel) { return *inputIndicators[channel]; }
    LedMeter& getSignalLamp (int channel) { return *signalIndicators[channel]; }
    LedMeter& getConnector (int channel) { return *connectorPictures[channel]; }

    // A channel's controls in the order the keyboard and screen readers go through them.
    std::vector<juce::Component*> controlsInFocusOrder (int channel);

private:
    static juce::Rectangle<int> knobBounds (int channel, juce::Point<int> size);

    // ChannelStripAccessibility.cpp: titles and values for screen readers.
    void describeControls();
    void refreshTitles (int rack);

    bool refreshInputRow (int channel, int rack);
    void showRefusal (const juce::String& reason);
    void refreshKnob (Knob&, int channel, bool channelChanged, int rack);
    void selectInput (int channel, int input);

    RackModel* const model;
    juce::OwnedArray<Knob> knobs;
    bool fullRefresh = true;
    int rackShown = -1;         // the rack the last refresh showed; -1 before the first
    bool holdConsumedOf[channelCount] {};
    const juce::Point<int> knobSize;
    juce::OwnedArray<LedMeter> inputIndicators;
    juce::OwnedArray<LedMeter> signalIndicators;
    int pressedChannel = -1;    // channel whose input-select button is held, or -1
    juce::OwnedArray<LedMeter> connectorPictures;
    const juce::Point<int> buttonSize;
    juce::OwnedArray<GlyphDisplay> readouts;
    juce::OwnedArray<ButtonLit> buttons;
    juce::String titlePrefix;    // the rack name the knobs' titles carry
    PhantomLocks::Channels locksShown = 0;   // the selected rack's locked channels as drawn

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelStripPanel)
};
