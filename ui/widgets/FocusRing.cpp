/*
 * Shows the keyboard-focus ring over its parent's panel. The constructor joins the desktop's focus
 * listeners, and each focus change picks the focused descendant or nothing. showRound fits the
 * ring's bounds and outline path to that control, and paint strokes the path. The destructor
 * removes the listener again.
 */
#include "ui/widgets/FocusRing.h"

FocusRing::FocusRing()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusRing::~FocusRing()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void FocusRing::globalFocusChanged (juce::Component* focused)
{
    // A label being edited has the focus in its text editor: the ring stays round the label.
    if (focused != nullptr && dynamic_cast<juce::TextEditor*> (focused) != nullptr
        && dynamic_cast<juce::Label*> (focused->getParentComponent()) != nullptr)
        focused = focused->getParentComponent();

    const auto* parent = getParentComponent();
    // Focus on the parent itself, or on anything outside it, hides the ring.
    const bool ours = focused != nullptr && parent != nullptr && focused != parent && parent->isParentOf (focused);
    const bool byMouse = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();

    showRound (ours && ! byMouse ? focused : nullptr);
}

void FocusRing::showRound (juce::Component* component)
{
    target = component;
    auto* parent = getParentComponent();

    if (component == nullptr || parent == nullptr)
    {
        setVisible (false);
        return;
    }

    // With margin 3, a 40 x 40 control at (10, 10) in the parent gives the ring the bounds (7, 7,
    // 46, 46).
    const auto area = parent->getLocalArea (component, component->getLocalBounds());
    setBounds (area.expanded (margin));

    // The outline in the ring's own coordinates.
    outline.clear();

    if (const auto* shaped = dynamic_cast<const Shaped*> (component))
        outline = shaped->getFocusOutline();
    else
        outline.addRoundedRectangle (component->getLocalBounds().toFloat().reduced (0.5f), 4.0f);

    outline.applyTransform (juce::AffineTransform::translation ((float) margin, (float) margin));
    // The ring is raised over its siblings without taking the focus, so it does not move the focus
    // away from the control it marks.
    toFront (false);
    setVisible (true);
    repaint();
}

void FocusRing::paint (juce::Graphics& g)
{
    // The 3.5 px dark stroke under the 1.5 px light one leaves a 1 px dark edge on each side of
    // the line.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (outline, juce::PathStrokeType (3.5f));
    g.setColour (colour);
    g.strokePath (outline, juce::PathStrokeType (1.5f));
}
