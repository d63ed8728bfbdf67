// Draws every picture of the product with the framework's graphics and writes them as 8-bit RGBA
// PNG files into the folder given on the command line (resources/).

#include "Art.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: draw-artwork RESOURCES_FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! folder.createDirectory())
    {
        std::cerr << "draw-artwork: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    std::vector<Picture> pictures;
    for (auto family : { buttonPictures, ledPictures, connectorPictures, knobPictures, glyphSheetPictures,
                         iconPictures, frontPanelPictures })
    {
        auto members = family();
        pictures.insert (pictures.end(), members.begin(), members.end());
    }

    for (const auto& picture : pictures)
    {
        juce::Image image (juce::Image::ARGB, picture.width, picture.height, true);
        {
            juce::Graphics g (image);
            picture.draw (g, picture.width, picture.height);
        }

        const auto file = folder.getChildFile (picture.fileName);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);

        if (! file.replaceWithData (png.getData(), png.getDataSize()))
        {
            std::cerr << "draw-artwork: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << picture.fileName << " " << picture.width << "x" << picture.height << "\n";
    }

    return 0;
}
