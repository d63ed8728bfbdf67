/*
 * Checks the lit button widget with pictures made by the tests, one colour per face, so a single
 * pixel tells which face is drawn. Each test builds a button from its tag, its parameter index,
 * its name and four faces (on up, off up, on down, off down), sizes it, and samples what it draws.
 * The last test reads the product's face sets and compares them as shared images.
 */
#include "model/RackModel.h"
#include "support/TestPictures.h"
#include "support/UiEvents.h"
#include "ui/widgets/ButtonLit.h"

#include <gtest/gtest.h>

namespace
{
    const auto onUpColour = juce::Colours::red;
    const auto offUpColour = juce::Colours::grey;
    const auto onDownColour = juce::Colours::darkred;
    const auto offDownColour = juce::Colours::darkgrey;

    // Samples the centre pixel of a 33 by 33 button, so only the face picture decides the colour;
    // the snapshot is taken without a window.
    juce::Colour faceShown (ButtonLit& button)
    {
        return button.createComponentSnapshot (button.getLocalBounds(), false).getPixelAt (16, 16);
    }
}

TEST (ButtonLit, DrawsTheFaceOfItsToggleStateAndWhetherItIsHeld)
{
    // The assertion on parameterIndex pins Param::pad + 2 to 34.
    ButtonLit button (4, Param::pad + 2, "Pad Ch3",
                      TestPictures::solid (onUpColour, 33, 33), TestPictures::solid (offUpColour, 33, 33),
                      TestPictures::solid (onDownColour, 33, 33), TestPictures::solid (offDownColour, 33, 33));
    button.setBounds (0, 0, 33, 33);
    button.setVisible (true);

    EXPECT_EQ (button.tag, 4);
    EXPECT_EQ (button.parameterIndex, 34);
    EXPECT_FALSE (button.unbound);
    EXPECT_EQ (button.getName(), "Pad Ch3");

    // Each row sets the toggle state and may hold the button down; the held face must win over the
    // up face for the same toggle state.
    const struct { bool on; bool held; juce::Colour face; } cases[] = {
        { true, false, onUpColour },
        { false, false, offUpColour },
        { true, true, onDownColour },
        { false, true, offDownColour },
    };

    for (const auto& c : cases)
    {
        button.setToggleState (c.on, juce::dontSendNotification);

        // UiEvents::press paints after the press, as a window would, so the snapshot shows the
        // held face and not a flash of it.
        if (c.held)
            UiEvents::press (button);

        EXPECT_EQ (faceShown (button), c.face) << "on " << c.on << " held " << c.held;

        // Releasing here leaves the button up before the next row, whose face must then follow the
        // toggle state alone.
        if (c.held)
            UiEvents::release (button);
    }
}

TEST (ButtonLit, AnEmptyFaceDrawsNothing)
{
    // A parameter index of -1 is expected to leave the button unbound; only the off-up face has a
    // picture.
    ButtonLit button (0, -1, " ", {}, TestPictures::solid (offUpColour, 33, 33), {}, {});
    button.setBounds (0, 0, 33, 33);
    button.setVisible (true);
    EXPECT_TRUE (button.unbound);

    EXPECT_EQ (faceShown (button), offUpColour);
    button.setToggleState (true, juce::dontSendNotification);
    // With the toggle on and no press, the on-up face is the empty image, so the centre pixel
    // stays fully transparent.
    EXPECT_EQ (faceShown (button).getAlpha(), 0);
}

TEST (ButtonLit, FaceSetsAreLitInTheirColourAndGreyWhenOff)
{
    using Pictures::FaceSet;
    const auto grey = Pictures::faces (FaceSet::grey);

    // juce::Image equality compares the shared pixel data, so these checks mean that grey's on and
    // off faces are the same decoded picture, not merely alike.
    EXPECT_EQ (grey.onUp, grey.offUp);
    EXPECT_EQ (grey.onDown, grey.offDown);
    EXPECT_NE (grey.offUp, grey.offDown);

    for (const auto set : { FaceSet::red, FaceSet::green, FaceSet::yellow, FaceSet::blue })
    {
        const auto faces = Pictures::faces (set);
        // Every coloured set reuses grey's off faces, so an unlit button looks the same whatever
        // its colour.
        EXPECT_EQ (faces.offUp, grey.offUp);
        EXPECT_EQ (faces.offDown, grey.offDown);
        EXPECT_NE (faces.onUp, grey.onUp);
        EXPECT_NE (faces.onDown, faces.onUp);
        EXPECT_EQ (faces.onUp.getWidth(), 33);
    }

    // The power and headphone buttons look the same lit or not.
    for (const auto set : { FaceSet::power, FaceSet::headphone })
    {
        const auto faces = Pictures::faces (set);
        EXPECT_EQ (faces.onUp, faces.offUp);
        EXPECT_EQ (faces.onDown, faces.offDown);
        EXPECT_NE (faces.onUp, grey.onUp);
    }

    EXPECT_EQ (Pictures::faces (FaceSet::headphone).onUp.getWidth(), 46);

    // Pictures are decoded once and shared.
    EXPECT_EQ (Pictures::faces (FaceSet::red).onUp, Pictures::faces (FaceSet::red).onUp);
}
