#pragma once

#include "ui/widgets/FocusRing.h"
#include "ui/widgets/Pictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// A rotary control drawn from four layered pictures (base ring, pointer shadow, cap, pointer) turned
// through 290 degrees, from 215 degrees (about 7 o'clock) clockwise over the top to 505 degrees
// (about 5 o'clock). The knob draws from its own value: a change made with a notification composes
// the picture at once, and paint composes it for any other change. The picture is composed into
// cacheImage only when the proportion or the device scale it is painted at changes, from the layers'
// form for that scale; otherwise paint only copies it. Range, interval and text box are the owner's;
// the style follows Shift: with Shift held the knob turns by dragging around the circle, else by
// dragging vertically. Message thread only.
class Knob : public juce::Slider,
             public juce::KeyListener,
             public FocusRing::Shaped
{
public:
    static constexpr float startAngle = 3.7524579f;
    static constexpr float endAngle = 8.8139124f;

    // Answers whether a key, with exactly its Shift, Ctrl and Alt state, is physically held right now.
    using KeyHeldQuery = std::function<bool (const juce::KeyPress&)>;

    Knob (int slot, int parameterIndex, const juce::String& name, const Pictures::KnobLayers& layers);
    ~Knob() override;

    // Composes the picture for the current value and asks for a repaint; true when it redrew, false
    // when neither the proportion nor the scale has changed since the last render.
    bool renderImage();

    void valueChanged() override;

    // Keyboard stepping: arrows move the proportion by 0.001, Page Up and Page Down by 0.01, Shift
    // swaps the two. True for those six keys (even when nothing moved), false for any other.
    bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;
    using juce::Slider::keyPressed;

    void paint (juce::Graphics&) override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    // The focus ring runs just outside the knob's ring.
    juce::Path getFocusOutline() const override;

    // While set, only points inside the area hit the knob.
    void setHitArea (std::optional<juce::Rectangle<int>> area) { hitArea = area; }

    // The keyboard stepping asks this before it acts; by default the window system is asked.
    void setKeyHeldQuery (KeyHeldQuery query) { keyHeld = std::move (query); }

    const juce::Image& getCacheImage() const { return cacheImage; }

    const int slot;              // running number given by the owner
    const int parameterIndex;    // row of the parameter table

private:
    static std::optional<double> proportionStepFor (const juce::KeyPress&);
    void followShift (const juce::ModifierKeys&);

    // renderImage without the repaint, for paint itself.
    bool compose();

    juce::Image cacheImage;
    float composedScale = 1.0f;     // device pixels per unit of cacheImage
    const Pictures::KnobLayers layers;
    double lastProportion = 0.0;
    bool needsRender = true;
    std::optional<juce::Rectangle<int>> hitArea;
    KeyHeldQuery keyHeld = [] (const juce::KeyPress& key) { return key.isCurrentlyDown(); };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
