// The embedded pictures: every widget draws them at fixed places, so their sizes and format are part
// of the layout, and a few of them carry layout rules of their own.

#include <BinaryData.h>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <string>

namespace
{
    struct PictureSize
    {
        const char* name;
        int width;
        int height;
    };

    constexpr PictureSize pictureSizes[] = {
        { "Button_grey_up_png", 33, 33 },      { "Button_grey_down_png", 33, 33 },
        { "Button_red_up_png", 33, 33 },       { "Button_red_down_png", 33, 33 },
        { "Button_green_up_png", 33, 33 },     { "Button_green_down_png", 33, 33 },
        { "Button_yellow_up_png", 33, 33 },    { "Button_yellow_down_png", 33, 33 },
        { "Button_blue_up_png", 33, 33 },      { "Button_blue_down_png", 33, 33 },
        { "Button_PowerOn_up_png", 33, 33 },   { "Button_PowerOn_down_png", 33, 33 },
        { "Button_PowerOff_up_png", 33, 33 },  { "Button_PowerOff_down_png", 33, 33 },
        { "HP_up_png", 46, 46 },               { "HP_down_png", 46, 46 },
        { "Button_LED_red_png", 17, 17 },      { "Button_LED_green_png", 17, 17 },
        { "Button_LED_yellow_png", 17, 17 },   { "Button_LED_blue_png", 17, 17 },
        { "Button_LED_off_png", 17, 17 },
        { "LED_red_png", 23, 23 },             { "LED_yellow_png", 23, 23 },
        { "LED_green_png", 25, 25 },
        { "Link_connected_png", 11, 11 },      { "Link_connecting_png", 11, 11 },     { "Link_unreachable_png", 11, 11 },
        { "XLR_png", 60, 86 },                 { "XLRred_png", 60, 86 },
        { "Jack_png", 60, 86 },                { "Disconnect_png", 62, 86 },
        { "KB_Blank_png", 26, 23 },
        { "Trad_Base_png", 76, 76 },           { "Trad_Main_png", 76, 76 },
        { "Trad_Pointer_png", 76, 76 },        { "Trad_shadow_png", 76, 76 },
        { "ZARfont_png", 352, 120 },
        { "ZAR_png", 1184, 217 },
        { "TarnIcon_png", 256, 256 },          { "TarnIconLarge_png", 256, 256 },
    };

    juce::Image loadPicture (const char* name)
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (name, size);
        return data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    // Pixels in the area whose alpha exceeds a trace.
    int visiblePixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y).getAlpha() > 16 ? 1 : 0;
        return count;
    }

    juce::Rectangle<int> glyphCell (int index)
    {
        return { 22 * (index % 16), 30 * (index / 16), 22, 30 };
    }
}

TEST (Pictures, EveryPictureIsEmbeddedAtItsSizeAsEightBitRgbaInBothForms)
{
    // NAME.png at its size and NAME@2x.png at twice the size (embedded as NAME2x_png).
    const auto doubledName = [] (const char* name)
    {
        return juce::String (name).upToLastOccurrenceOf ("_png", false, false).toStdString() + "2x_png";
    };

    std::set<std::string> expected;
    for (const auto& picture : pictureSizes)
    {
        for (const int scale : { 1, 2 })
        {
            const auto name = scale == 1 ? std::string (picture.name) : doubledName (picture.name);
            SCOPED_TRACE (name);
            expected.insert (name);

            int size = 0;
            const auto* data = reinterpret_cast<const juce::uint8*> (BinaryData::getNamedResource (name.c_str(), size));
            ASSERT_NE (data, nullptr);
            ASSERT_GT (size, 26);

            // The PNG header chunk: width and height (big-endian), bit depth and colour type (6 = RGBA).
            const auto bigEndian = [data] (int at) { return (int) juce::ByteOrder::bigEndianInt (data + at); };
            EXPECT_EQ (std::string (reinterpret_cast<const char*> (data + 12), 4), "IHDR");
            EXPECT_EQ (bigEndian (16), scale * picture.width);
            EXPECT_EQ (bigEndian (20), scale * picture.height);
            EXPECT_EQ (data[24], 8);
            EXPECT_EQ (data[25], 6);
        }
    }

    // Nothing else is embedded: a stray or misnamed picture would show up here.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        EXPECT_EQ (expected.count (BinaryData::namedResourceList[i]), 1u) << BinaryData::namedResourceList[i];
}

TEST (Pictures, TheBlankPicturesAreFullyTransparent)
{
    for (const auto* name : { "Disconnect_png", "KB_Blank_png", "Disconnect2x_png", "KB_Blank2x_png" })
    {
        const auto image = loadPicture (name);
        ASSERT_TRUE (image.isValid()) << name;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << name << " at " << x << ", " << y;
    }
}

TEST (Pictures, GlyphSheetCellsFollowTheCharacterCodes)
{
    const auto sheet = loadPicture ("ZARfont_png");
    ASSERT_TRUE (sheet.isValid());

    // Space is blank; the digits 0..9 sit in cells 16..25; the tab's cell 63 lights every segment,
    // so it covers the 8 of cell 24 pixel for pixel.
    EXPECT_EQ (visiblePixels (sheet, glyphCell (0)), 0);
    for (int digit = 0; digit < 10; ++digit)
        EXPECT_GT (visiblePixels (sheet, glyphCell (16 + digit)), 20) << digit;

    const auto eight = glyphCell (24), all = glyphCell (63);
    for (int y = 0; y < eight.getHeight(); ++y)
    {
        for (int x = 0; x < eight.getWidth(); ++x)
        {
            if (sheet.getPixelAt (eight.getX() + x, eight.getY() + y).getAlpha() > 16)
            {
                ASSERT_GT (sheet.getPixelAt (all.getX() + x, all.getY() + y).getAlpha(), 16) << x << ", " << y;
            }
        }
    }
    EXPECT_GT (visiblePixels (sheet, all), visiblePixels (sheet, eight));

    // Upper-case letters from cell 33 (A) to 58 (Z) are drawn.
    for (int letter = 33; letter <= 58; ++letter)
        EXPECT_GT (visiblePixels (sheet, glyphCell (letter)), 10) << letter;
}

TEST (Pictures, SignGlyphsLeaveRoomForTheInputLamps)
{
    // The readout's third glyph ends under the first input lamp of the channel strip, so the minus-dB
    // and plus-dB glyphs keep to the left 13 px of their cells; the plus has more ink than the minus.
    const auto sheet = loadPicture ("ZARfont_png");
    ASSERT_TRUE (sheet.isValid());

    for (const int cell : { 6, 7 })
    {
        const auto area = glyphCell (cell);
        EXPECT_GT (visiblePixels (sheet, area.withWidth (13)), 40) << cell;
        EXPECT_EQ (visiblePixels (sheet, area.withTrimmedLeft (13)), 0) << cell;
    }
    EXPECT_GT (visiblePixels (sheet, glyphCell (7)), visiblePixels (sheet, glyphCell (6)));
}

TEST (Pictures, KnobPointerPointsUpAtRotationZero)
{
    const auto pointer = loadPicture ("Trad_Pointer_png");
    ASSERT_TRUE (pointer.isValid());

    const auto redInk = [&pointer] (juce::Rectangle<int> area)
    {
        int ink = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto pixel = pointer.getPixelAt (x, y);
                if (pixel.getAlpha() > 128 && pixel.getRed() > 2 * pixel.getGreen())
                    ++ink;
            }
        return ink;
    };

    const auto bounds = pointer.getBounds();
    const int top = redInk (bounds.withHeight (38)), bottom = redInk (bounds.withTrimmedTop (38));
    EXPECT_GT (bottom, 0);
    EXPECT_GT (top, bottom + bottom / 2);
    EXPECT_EQ (redInk (bounds.withWidth (30)), 0);
    EXPECT_EQ (redInk (bounds.withTrimmedLeft (46)), 0);
}
