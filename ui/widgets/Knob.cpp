/*
 * Draws and drives one rotary control. Value changes and paint both go through compose, which
 * renders the four layers at the current proportion's angle into cacheImage only when the
 * proportion or device scale differs from the last render. paint then stretches that image onto
 * the bounds. Keys reach keyPressed because the knob listens to itself, and mouse presses and
 * modifier changes pick the drag style from Shift.
 */
#include "ui/widgets/Knob.h"

Knob::Knob (int slotNumber, int parameter, const juce::String& name, const Pictures::KnobLayers& knobLayers)
    : juce::Slider (name), slot (slotNumber), parameterIndex (parameter), layers (knobLayers)
{
    // The final true makes a rotary drag stop at the two ends instead of wrapping round.
    setRotaryParameters (startAngle, endAngle, true);
    setWantsKeyboardFocus (true);
    // Listening to itself routes key presses to the two-argument keyPressed below; the destructor
    // removes the listener.
    addKeyListener (this);
    setBufferedToImage (true);
}

Knob::~Knob()
{
    removeKeyListener (this);
}

bool Knob::renderImage()
{
    if (! compose())
        return false;

    repaint();
    return true;
}

void Knob::valueChanged()
{
    renderImage();
}

bool Knob::compose()
{
    const auto proportion = valueToProportionOfLength (getValue());

    // lastProportion starts at 0 but needsRender starts true, so the first call composes even at
    // proportion 0.
    if (proportion == lastProportion && ! needsRender)
        return false;

    needsRender = false;
    lastProportion = proportion;

    const auto scale = composedScale;
    // A 50 x 50 knob at device scale 2 gets a 100 x 100 image; each side is at least 1 px, even
    // for a knob of size zero.
    cacheImage = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) getWidth() * scale)),
                              juce::jmax (1, juce::roundToInt ((float) getHeight() * scale)), true);
    // Proportion 0.5 gives about 6.283 rad, one full turn, so the pointer stands as drawn; 0 and 1
    // give the 215 and 505 degree ends.
    const float angle = startAngle + (endAngle - startAngle) * (float) proportion;

    juce::Graphics g (cacheImage);
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto drawTurned = [&g, angle] (const ScalableImage& layer, float pivotX, float pivotY) {
        layer.drawTransformed (g, juce::AffineTransform::rotation (angle, pivotX, pivotY));
    };

    const auto& shadow = layers.pointerShadow;
    const auto& pointer = layers.pointer;

    layers.base.drawAt (g, 0, 0);
    // The shadow turns about a point 6 px right of and 5 px below its own centre: it falls away from
    // the light in the upper left.
    drawTurned (shadow, (float) shadow.getWidth() / 2.0f + 6.0f, (float) shadow.getHeight() / 2.0f + 5.0f);
    layers.cap.drawAt (g, 0, 0);
    drawTurned (pointer, (float) pointer.getWidth() / 2.0f, (float) pointer.getHeight() / 2.0f);
    return true;
}

void Knob::paint (juce::Graphics& g)
{
    const auto scale = ScalableImage::deviceScaleOf (g);

    if (scale != composedScale)
    {
        composedScale = scale;
        needsRender = true;
    }

    compose();
    // cacheImage holds scale device pixels per unit, so stretching it onto the local bounds maps
    // it one to one onto the screen.
    g.drawImage (cacheImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

juce::Path Knob::getFocusOutline() const
{
    juce::Path circle;
    const auto bounds = getLocalBounds().toFloat();
    circle.addEllipse (bounds.withSizeKeepingCentre (bounds.getWidth() - 6.0f, bounds.getHeight() - 6.0f));
    return circle;
}

bool Knob::hitTest (int x, int y)
{
    if (hitArea.has_value() && ! hitArea->contains (x, y))
        return false;

    return juce::Slider::hitTest (x, y);
}

std::optional<double> Knob::proportionStepFor (const juce::KeyPress& key)
{
    const auto shift = key.getModifiers().isShiftDown();
    const auto fine = shift ? 0.01 : 0.001;
    const auto coarse = shift ? 0.001 : 0.01;

    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        return fine;

    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        return -fine;

    if (code == juce::KeyPress::pageUpKey)
        return coarse;

    if (code == juce::KeyPress::pageDownKey)
        return -coarse;

    return std::nullopt;
}

bool Knob::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto step = proportionStepFor (key);

    if (! step.has_value())
        return false;

    // A press that the window system replays after the key was let go does nothing.
    if (! keyHeld (key))
        return true;

    // The key still counts as handled here, even though the knob cannot move.
    if (! isEnabled() || isTwoValue() || getMaximum() <= getMinimum())
        return true;

    const auto current = getValue();
    // With range 0 to 100, interval 1 and value 50, Up gives target 50.1 and delta max (1, 0.1) =
    // 1, so the value becomes 51. At 100 the clamped target equals the current value and delta is
    // 0.
    const auto target = proportionOfLengthToValue (juce::jlimit (0.0, 1.0, valueToProportionOfLength (current) + *step));

    // Every step that moves at all moves by at least one interval, so a fine step is never lost to
    // the interval's rounding.
    auto delta = target == current ? 0.0 : juce::jmax (getInterval(), std::abs (target - current));

    if (current > target)
        delta = -delta;

    // The step is bracketed as a drag, so listeners see a drag start and end around it, and the
    // synchronous notification reaches them before this returns.
    const ScopedDragNotification drag (*this);
    setValue (current + delta, juce::sendNotificationSync);
    return true;
}

void Knob::followShift (const juce::ModifierKeys& modifiers)
{
    const auto style = modifiers.isShiftDown() ? juce::Slider::Rotary : juce::Slider::RotaryVerticalDrag;

    if (getSliderStyle() != style)
        setSliderStyle (style);
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    // Shift may have been pressed while the mouse was elsewhere.
    followShift (e.mods);
    // The style is set before the base class starts the drag, so that drag already uses it.
    juce::Slider::mouseDown (e);
}

void Knob::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    followShift (modifiers);
    juce::Slider::modifierKeysChanged (modifiers);
}
