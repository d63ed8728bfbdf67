// Widgets drawn at the window's scales: at 100 % from a picture's 1x form, above it from the 2x form,
// which at 200 % lands pixel for pixel.

#include "model/RackModel.h"
#include "ui/widgets/ButtonLit.h"
#include "ui/widgets/LedMeter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // Pixels (premultiplied ARGB) that differ between two images of the same size; all of them when
    // the sizes differ.
    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return a.getWidth() * a.getHeight();

        int differing = 0;
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += da.getPixelColour (x, y) != db.getPixelColour (x, y) ? 1 : 0;

        return differing;
    }

    struct Widget
    {
        const char* what;
        std::function<std::unique_ptr<juce::Component>()> make;
        ScalableImage picture;    // what it shows
    };
}

TEST (ScaledDrawing, EachScaleDrawsFromTheSharperFormOfThePicture)
{
    const auto faces = Pictures::faces (Pictures::FaceSet::red);
    const Widget widgets[] = {
        { "lit button, off",
          [faces] () -> std::unique_ptr<juce::Component> { return std::make_unique<ButtonLit> (0, Param::phantom, "Phantom", faces); },
          faces.offUp },
        { "connector picture",
          [] () -> std::unique_ptr<juce::Component> {
              auto meter = std::make_unique<LedMeter> (juce::Array<ScalableImage> { Pictures::xlrRedCable(), Pictures::jack(),
                                                                                   Pictures::disconnected() },
                                                       17, LedMeter::Mode::pictureOfLevel);
              meter->setLevel (1);
              return meter;
          },
          Pictures::jack() },
    };

    for (const auto& widget : widgets)
    {
        ASSERT_TRUE (widget.picture.getDoubled().isValid()) << widget.what;
        const auto component = widget.make();
        component->setBounds (widget.picture.getBounds());

        const auto at100 = component->createComponentSnapshot (component->getLocalBounds(), false, 1.0f);
        const auto at200 = component->createComponentSnapshot (component->getLocalBounds(), false, 2.0f);
        EXPECT_EQ (differingPixels (at100, widget.picture.getNormal()), 0) << widget.what;
        EXPECT_EQ (differingPixels (at200, widget.picture.getDoubled()), 0) << widget.what;

        // At 150 % the 2x form, scaled down, is drawn: it differs from the 1x form scaled up.
        EXPECT_EQ (widget.picture.formScaleFor (1.5f), 2) << widget.what;
        EXPECT_EQ (widget.picture.formScaleFor (1.0f), 1) << widget.what;
    }
}
