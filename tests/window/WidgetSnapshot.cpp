// Draws one text widget off-screen, the way the application's window draws it, and writes it as a
// binary PPM picture over black:
//   widget-snapshot rack-button WIDTH HEIGHT TEXT OUT.ppm         a rack button showing no link
//   widget-snapshot label WIDTH HEIGHT FONT_HEIGHT TEXT OUT.ppm   a label, text centred
// The end-to-end test compares the bright text pixels of these pictures with the same places of a
// screenshot, so it can tell which text a button or field shows without reading characters.

#include "ui/widgets/RackButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <iostream>
#include <memory>

namespace
{
    std::unique_ptr<juce::Component> makeWidget (const juce::StringArray& args)
    {
        const auto kind = args[0];

        if (kind == "rack-button" && args.size() == 5)
        {
            auto button = std::make_unique<RackButton>();
            button->setButtonText (args[3]);
            button->setSize (args[1].getIntValue(), args[2].getIntValue());
            return button;
        }

        if (kind == "label" && args.size() == 6)
        {
            auto label = std::make_unique<juce::Label> ("label", args[4]);
            label->setFont (juce::Font (args[3].getFloatValue(), juce::Font::plain).withTypefaceStyle ("Regular"));
            label->setJustificationType (juce::Justification::centred);
            label->setSize (args[1].getIntValue(), args[2].getIntValue());
            return label;
        }

        return nullptr;
    }

    bool writePpm (const juce::Image& image, const juce::File& file)
    {
        juce::MemoryOutputStream out;
        out << "P6\n" << image.getWidth() << " " << image.getHeight() << "\n255\n";

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto colour = image.getPixelAt (x, y);
                out.writeByte ((char) colour.getRed());
                out.writeByte ((char) colour.getGreen());
                out.writeByte ((char) colour.getBlue());
            }
        }

        return file.replaceWithData (out.getData(), out.getDataSize());
    }
}

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::ScopedJuceInitialiser_GUI framework;
    const auto widget = makeWidget (args);

    if (widget == nullptr)
    {
        std::cerr << "usage: widget-snapshot rack-button WIDTH HEIGHT TEXT OUT.ppm\n"
                     "       widget-snapshot label WIDTH HEIGHT FONT_HEIGHT TEXT OUT.ppm\n";
        return 2;
    }

    juce::Image picture (juce::Image::RGB, widget->getWidth(), widget->getHeight(), true);
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colours::black);
        g.drawImageAt (widget->createComponentSnapshot (widget->getLocalBounds(), true, 1.0f), 0, 0);
    }

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (args[args.size() - 1]));

    if (! writePpm (picture, output))
    {
        std::cerr << "cannot write " << output.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
