#pragma once

#include "ui/widgets/ScalableImage.h"

// The embedded pictures the widgets draw from, each in its 1x and 2x form (NAME.png and NAME@2x.png,
// drawn by the artwork tool). Each form comes from the framework's image cache, which decodes it once
// and shares it by handle among every widget that uses it.
namespace Pictures
{
    // The four faces of a lit button: toggle on or off, mouse up or down.
    struct Faces
    {
        ScalableImage onUp, onDown, offUp, offDown;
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
        ScalableImage base, cap, pointer, pointerShadow;
    };

    KnobLayers knobLayers();

    // The 17 x 17 LEDs.
    ScalableImage ledRed();
    ScalableImage ledGreen();
    ScalableImage ledYellow();
    ScalableImage ledBlue();
    ScalableImage ledOff();

    // The 11 x 11 link lamps of the rack buttons.
    ScalableImage linkConnected();
    ScalableImage linkConnecting();
    ScalableImage linkUnreachable();

    // The 60 x 86 front connectors and the transparent picture that stands for none.
    ScalableImage xlrRedCable();
    ScalableImage xlrGreenCable();
    ScalableImage jack();
    ScalableImage disconnected();

    // The 352 x 120 seven-segment glyph sheet of the gain readouts.
    ScalableImage glyphSheet();

    // The 1184 x 217 front-panel background behind the channel strips and the master section.
    ScalableImage frontPanel();

    // The application's icon, 256 x 256.
    ScalableImage applicationIcon();
}
