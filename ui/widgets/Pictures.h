#pragma once

#include <juce_graphics/juce_graphics.h>

// The embedded pictures the widgets draw from. Each comes from the framework's image cache, which
// decodes it once and shares it by handle among every widget that uses it.
namespace Pictures
{
    // The four faces of a lit button: toggle on or off, mouse up or down.
    struct Faces
    {
        juce::Image onUp, onDown, offUp, offDown;
    };

    // The seven face sets, in this order.
    enum class FaceSet
    {
        grey,
        red,
        green,
        yellow,
        blue,
        power,
        headphone
    };

    Faces faces (FaceSet);

    // The knob's four layers, bottom to top as they are composed: base, pointer shadow, cap, pointer.
    struct KnobLayers
    {
        juce::Image base, cap, pointer, pointerShadow;
    };

    KnobLayers knobLayers();

    // The 17 x 17 LEDs.
    juce::Image ledRed();
    juce::Image ledGreen();
    juce::Image ledYellow();
    juce::Image ledBlue();
    juce::Image ledOff();

    // The 11 x 11 link lamps of the rack buttons.
    juce::Image linkConnected();
    juce::Image linkConnecting();
    juce::Image linkUnreachable();

    // The 60 x 86 front connectors and the transparent picture that stands for none.
    juce::Image xlrRedCable();
    juce::Image xlrGreenCable();
    juce::Image jack();
    juce::Image disconnected();

    // The 352 x 120 seven-segment glyph sheet of the gain readouts.
    juce::Image glyphSheet();
}
