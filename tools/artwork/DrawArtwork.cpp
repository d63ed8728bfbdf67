// Draws every picture of the product with the framework's graphics and writes them as 8-bit RGBA
// PNG files:
//   draw-artwork RESOURCES_FOLDER    each picture at 1x (NAME.png) and 2x (NAME@2x.png), for embedding
//   draw-artwork --icons FOLDER      the application icon at the usual sizes of the hicolor icon
//                                    theme (FOLDER/NxN/apps/ICON_NAME.png), for the package
//   draw-artwork --windows-icon FILE the application icon from 16 to 256 px in one Windows icon file
//                                    (app/windows/Tarn2260ZAR.ico), for the Windows program's resources

#include "Art.h"

#include <iostream>
#include <iterator>

namespace
{
    constexpr const char* iconName = "tarn2260zar";
    constexpr int iconSizes[] = { 16, 22, 24, 32, 48, 64, 128, 256, 512 };
    constexpr int windowsIconSizes[] = { 16, 20, 24, 32, 40, 48, 64, 96, 128, 256 };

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
    juce::Image renderIcon (int size)
    {
        const auto icons = iconPictures();
        const auto& icon = size < 128 ? icons.front() : icons.back();
        return render (icon, (float) size / (float) icon.width);
    }

    bool drawIcons (const juce::File& folder)
    {
        for (const int size : iconSizes)
        {
            const auto file = folder.getChildFile (juce::String (size) + "x" + juce::String (size))
                                  .getChildFile ("apps").getChildFile (juce::String (iconName) + ".png");

            if (! write (renderIcon (size), file))
                return false;
        }

        return true;
    }

    // A Windows icon file: a directory of the sizes, each picture stored as PNG (read by Windows Vista
    // and later). Fields are little-endian; a size of 256 is written as 0.
    bool drawWindowsIcon (const juce::File& file)
    {
        constexpr auto count = (int) std::size (windowsIconSizes);
        constexpr int headerSize = 6, entrySize = 16;
        juce::MemoryOutputStream directory, pictures;
        directory.writeShort (0);
        directory.writeShort (1);   // an icon, not a cursor
        directory.writeShort ((short) count);

        for (const int size : windowsIconSizes)
        {
            juce::MemoryOutputStream png;
            juce::PNGImageFormat().writeImageToStream (renderIcon (size), png);

            directory.writeByte ((char) (size & 0xFF));
            directory.writeByte ((char) (size & 0xFF));
            directory.writeByte (0);      // no palette
            directory.writeByte (0);
            directory.writeShort (1);     // colour planes
            directory.writeShort (32);    // bits per pixel
            directory.writeInt ((int) png.getDataSize());
            directory.writeInt (headerSize + entrySize * count + (int) pictures.getDataSize());
            pictures.write (png.getData(), png.getDataSize());
        }

        directory << pictures.getMemoryBlock();

        if (file.getParentDirectory().createDirectory() && file.replaceWithData (directory.getData(), directory.getDataSize()))
        {
            std::cout << file.getFileName() << " " << count << " sizes\n";
            return true;
        }

        std::cerr << "draw-artwork: cannot write " << file.getFullPathName() << "\n";
        return false;
    }
}

int main (int argc, char* argv[])
{
    const juce::String option (argc == 3 ? argv[1] : "");
    const bool icons = option == "--icons", windowsIcon = option == "--windows-icon";

    if (argc != 2 && ! icons && ! windowsIcon)
    {
        std::cerr << "usage: draw-artwork RESOURCES_FOLDER\n"
                     "       draw-artwork --icons FOLDER\n"
                     "       draw-artwork --windows-icon FILE\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (argv[argc - 1]);

    if (windowsIcon)
        return drawWindowsIcon (target) ? 0 : 1;

    if (! target.createDirectory())
    {
        std::cerr << "draw-artwork: cannot create " << target.getFullPathName() << "\n";
        return 1;
    }

    return (icons ? drawIcons (target) : drawResources (target)) ? 0 : 1;
}
