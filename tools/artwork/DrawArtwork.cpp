// Draws every picture of the product with the framework's graphics and writes them as 8-bit RGBA
// PNG files:
//   draw-artwork RESOURCES_FOLDER    each picture at 1x (NAME.png) and 2x (NAME@2x.png), for embedding
//   draw-artwork --icons FOLDER      the application icon at the usual sizes of the hicolor icon
//                                    theme (FOLDER/NxN/apps/ICON_NAME.png), for the package

#include "Art.h"

#include <iostream>

namespace
{
    constexpr const char* iconName = "tarn2260zar";
    constexpr int iconSizes[] = { 16, 22, 24, 32, 48, 64, 128, 256, 512 };

    // The picture drawn at the scale into an image of its size times the scale: the drawing itself
    // always works in the picture's 1x units.
    juce::Image render (const Picture& picture, float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) picture.width * scale),
                           juce::roundToInt ((float) picture.height * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        picture.draw (g, picture.width, picture.height);
        return image;
    }

    bool write (const juce::Image& image, const juce::File& file)
    {
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);

        if (file.getParentDirectory().createDirectory() && file.replaceWithData (png.getData(), png.getDataSize()))
        {
            std::cout << file.getFileName() << " " << image.getWidth() << "x" << image.getHeight() << "\n";
            return true;
        }

        std::cerr << "draw-artwork: cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    bool drawResources (const juce::File& folder)
    {
        std::vector<Picture> pictures;
        for (auto family : { buttonPictures, ledPictures, connectorPictures, knobPictures, glyphSheetPictures,
                             iconPictures, frontPanelPictures })
        {
            auto members = family();
            pictures.insert (pictures.end(), members.begin(), members.end());
        }

        for (const auto& picture : pictures)
        {
            const auto doubledName = picture.fileName.upToLastOccurrenceOf (".png", false, false) + "@2x.png";

            if (! write (render (picture, 1.0f), folder.getChildFile (picture.fileName))
                || ! write (render (picture, 2.0f), folder.getChildFile (doubledName)))
                return false;
        }

        return true;
    }

    // The plain icon keeps to the knob and its scale and still reads when small; from 128 px up the
    // large icon with the lit LED and the maker's name is used.
    bool drawIcons (const juce::File& folder)
    {
        const auto icons = iconPictures();

        for (const int size : iconSizes)
        {
            const auto& icon = size < 128 ? icons.front() : icons.back();
            const auto file = folder.getChildFile (juce::String (size) + "x" + juce::String (size))
                                  .getChildFile ("apps").getChildFile (juce::String (iconName) + ".png");

            if (! write (render (icon, (float) size / (float) icon.width), file))
                return false;
        }

        return true;
    }
}

int main (int argc, char* argv[])
{
    const bool icons = argc == 3 && juce::String (argv[1]) == "--icons";

    if (argc != 2 && ! icons)
    {
        std::cerr << "usage: draw-artwork RESOURCES_FOLDER\n"
                     "       draw-artwork --icons FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[argc - 1]);

    if (! folder.createDirectory())
    {
        std::cerr << "draw-artwork: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    return (icons ? drawIcons (folder) : drawResources (folder)) ? 0 : 1;
}
