/*
 * Tests how LedMeter stores its level and draws in each of its modes. Each picture is a solid
 * square in its own numbered colour. The meter is drawn into a component snapshot, and pictureAt
 * reads back which picture, if any, covers a pixel.
 */
#include "support/TestPictures.h"
#include "ui/widgets/LedMeter.h"

#include <gtest/gtest.h>

using TestPictures::colourNumber;
using Mode = LedMeter::Mode;

namespace
{
    juce::Array<ScalableImage> numberedPictures (int count, int size = 17)
    {
        juce::Array<ScalableImage> pictures;

        // Picture k is filled with colourNumber(k), so its index can be recovered from any pixel
        // it covers.
        for (int k = 0; k < count; ++k)
            pictures.add (TestPictures::solid (colourNumber (k), size, size));

        return pictures;
    }

    juce::Image draw (LedMeter& meter, int width, int height)
    {
        meter.setBounds (0, 0, width, height);
        // The bounds are set first, so the snapshot is taken at the size under test.
        return meter.createComponentSnapshot (meter.getLocalBounds(), false);
    }

    // The picture number drawn at a point, or -1 where nothing is drawn.
    int pictureAt (const juce::Image& image, int x, int y, int count)
    {
        const auto pixel = image.getPixelAt (x, y);

        if (pixel.getAlpha() == 0)
            return -1;

        for (int k = 0; k < count; ++k)
            if (TestPictures::sameColour (pixel, colourNumber (k)))
                return k;

        // Returns -2 for a drawn colour that matches none of the pictures, so a blended or wrong
        // pixel fails instead of passing as some picture.
        return -2;
    }
}

TEST (LedMeter, SetLevelStoresOnlyChangesUnlessForcedAndZeroesOutOfRange)
{
    LedMeter meter (numberedPictures (2), 17, Mode::pictureOnBottomEdge);
    EXPECT_EQ (meter.getLevel(), 0);

    // The level starts at 0, so setting 0 is not a change unless forced.
    EXPECT_FALSE (meter.setLevel (0));
    EXPECT_TRUE (meter.setLevel (0, true));
    EXPECT_TRUE (meter.setLevel (1));
    EXPECT_FALSE (meter.setLevel (1));
    EXPECT_EQ (meter.getLevel(), 1);

    // Stored levels run from 0 to 65535. Anything outside, negative or above, is stored as 0.
    const struct { int level; int stored; } cases[] = { { 65535, 65535 }, { 65536, 0 }, { -1, 0 }, { 70000, 0 } };

    for (const auto& c : cases)
    {
        // Setting 1 first makes each out-of-range call a real change.
        meter.setLevel (1);
        meter.setLevel (c.level);
        EXPECT_EQ (meter.getLevel(), c.stored) << c.level;
    }

    // An out-of-range value fed every tick is stored once, not repainted again and again.
    meter.setLevel (70000);
    // The first call stored 0, so the repeated out-of-range value changes nothing and returns
    // false.
    EXPECT_FALSE (meter.setLevel (70000));
}

TEST (LedMeter, ModeZeroStandsThePictureOfTheLevelOnTheBottomEdge)
{
    LedMeter meter (numberedPictures (2), 17, Mode::pictureOnBottomEdge);

    for (int level : { 0, 1 })
    {
        meter.setLevel (level);
        const auto image = draw (meter, 25, 25);
        // 25 − 17 = 8, so the picture covers rows 8 to 24 and columns 0 to 16, standing on the
        // bottom-left corner.
        EXPECT_EQ (pictureAt (image, 3, 7, 2), -1) << level;
        EXPECT_EQ (pictureAt (image, 3, 8, 2), level);
        EXPECT_EQ (pictureAt (image, 16, 24, 2), level);
        EXPECT_EQ (pictureAt (image, 17, 24, 2), -1);
    }

    // Level 2 has no picture among the two given, so pixels that were drawn stay empty.
    meter.setLevel (2);    // no such picture: nothing
    EXPECT_EQ (pictureAt (draw (meter, 25, 25), 3, 20, 2), -1);
}

TEST (LedMeter, ModeOneGrowsABarOfOverlappingPicturesUpwards)
{
    LedMeter meter (numberedPictures (4), 17, Mode::growingBar);
    meter.setLevel (3);
    // The bottom picture starts at 100 − 17 = 83 and each next one sits 5 px higher. The visible
    // bands are picture 2 from 73 to 89, picture 1 from 90 to 94, and picture 0 from 95 to 99.
    const auto image = draw (meter, 17, 100);

    // Pictures at y = 83, 78, 73, the later ones over the earlier.
    const struct { int y; int picture; } rows[] = {
        { 72, -1 }, { 73, 2 }, { 89, 2 }, { 90, 1 }, { 94, 1 }, { 95, 0 }, { 99, 0 }
    };

    for (const auto& row : rows)
        EXPECT_EQ (pictureAt (image, 8, row.y, 4), row.picture) << row.y;

    meter.setLevel (0);
    EXPECT_EQ (pictureAt (draw (meter, 17, 100), 8, 95, 4), -1);

    // The bar stops at four pictures, the top one at 73 − 5 = 68.
    meter.setLevel (9);    // more than there are pictures: all four
    const auto full = draw (meter, 17, 100);
    EXPECT_EQ (pictureAt (full, 8, 68, 4), 3);
    EXPECT_EQ (pictureAt (full, 8, 67, 4), -1);
}

TEST (LedMeter, ModeTwoLightsOnePlaceOfTheRow)
{
    // Yellow six times, then off: as the sample-rate row.
    juce::Array<ScalableImage> pictures;
    for (int k = 0; k < 6; ++k)
        pictures.add (TestPictures::solid (colourNumber (0)));
    pictures.add (TestPictures::solid (colourNumber (1)));

    // Level n lights place n − 1 with picture 0. All other places show the last picture, and
    // levels 0 and 7 light no place.
    LedMeter meter (pictures, 17, Mode::oneLitPlace);

    const struct { int level; int litPlace; } cases[] = { { 0, -1 }, { 1, 0 }, { 3, 2 }, { 6, 5 }, { 7, -1 } };

    for (const auto& c : cases)
    {
        meter.setLevel (c.level);
        const auto image = draw (meter, 102, 17);

        for (int place = 0; place < 6; ++place)
            EXPECT_EQ (pictureAt (image, place * 17 + 8, 8, 2), place == c.litPlace ? 0 : 1)
                << "level " << c.level << " place " << place;
    }
}

TEST (LedMeter, ModeThreeDrawsThePictureOfTheLevelButNeverTheLast)
{
    // XLR red, XLR green, jack, transparent: as the connector picture.
    LedMeter meter (numberedPictures (4, 20), 17, Mode::pictureOfLevel);

    // Levels 0 to 2 draw their own picture. Level 3, the last picture, and anything beyond draw
    // nothing.
    const struct { int level; int picture; } cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, -1 }, { 4, -1 }, { 100, -1 } };

    for (const auto& c : cases)
    {
        meter.setLevel (c.level);
        EXPECT_EQ (pictureAt (draw (meter, 60, 86), 10, 10, 4), c.picture) << c.level;
    }
}

TEST (LedMeter, ModeFourShowsSixTwoBitLampsInThreeColumns)
{
    // Red, green, yellow, off: as the routing matrix.
    LedMeter meter (numberedPictures (4), 16, Mode::twoBitLamps);
    const int red = 0, green = 1, yellow = 2, off = 3;

    // Lamp i at column i div 2 (16 px apart), row i mod 2 (21 px apart).
    const juce::Point<int> lampCentre[] = { { 8, 8 }, { 8, 29 }, { 24, 8 }, { 24, 29 }, { 40, 8 }, { 40, 29 } };

    // Lamp i reads bits 2i and 2i+1. In lamps 0 to 3, state 1 is red, 2 is green and 3 is yellow.
    // For example, 0x3e4 gives states 0, 1, 2, 3, 3, 0.
    const struct { int level; int pictures[6]; } cases[] = {
        { 0, { off, off, off, off, off, off } },
        { 6, { green, red, off, off, off, off } },                    // bits 0110
        { 3 << 6, { off, off, off, yellow, off, off } },
        { 1 << 8, { off, off, off, off, yellow, off } },
        { 2 << 8 | 3 << 10, { off, off, off, off, yellow, yellow } },  // every non-zero state is yellow
        { 0x3e4, { off, red, green, yellow, yellow, off } },
    };

    for (const auto& c : cases)
    {
        meter.setLevel (c.level);
        const auto image = draw (meter, 48, 38);

        for (int lamp = 0; lamp < 6; ++lamp)
            EXPECT_EQ (pictureAt (image, lampCentre[lamp].x, lampCentre[lamp].y, 4), c.pictures[lamp])
                << "level " << c.level << " lamp " << lamp;
    }
}
