/*
 * Tests for GlyphDisplay, covering how formatGain turns a 0..1 knob value into two digits and a
 * sign, and how the display copies glyphs from a sheet. The fixture loads a sheet where every cell
 * has its own colour and then snapshots the component. cellAt reads one pixel per glyph position
 * and maps that colour back to a cell number, so each test can see which sheet cell was drawn
 * where. Each show call sets the text and sign, repaints, and snapshots, in that order.
 */
#include "model/ControlRules.h"
#include "support/TestPictures.h"
#include "ui/ChannelStripPanel.h"
#include "ui/widgets/GlyphDisplay.h"

#include <gtest/gtest.h>

using TestPictures::colourNumber;

namespace
{
    const auto borderColour = juce::Colours::white;

    // A glyph sheet whose 64 cells are each filled with their own colour, with a one-pixel border on
    // the cell's top and left edge that the display must leave out.
    juce::Image numberedSheet()
    {
        // The sheet holds 16 cells across and 4 rows of 22 x 30 cells (16 × 22 = 352, 4 × 30 =
        // 120), and starts fully transparent.
        juce::Image sheet (juce::Image::ARGB, 352, 120, true);

        for (int cell = 0; cell < 64; ++cell)
        {
            // Cells run row by row; cell 17, for example, starts at x = 22, y = 30.
            const juce::Rectangle<int> area (22 * (cell % 16), 30 * (cell / 16), 22, 30);
            sheet.clear (area, borderColour);
            // Only the 21 x 29 interior gets the cell's colour, so any drawn white pixel means
            // border was copied.
            sheet.clear (area.withTrimmedLeft (1).withTrimmedTop (1), colourNumber (cell));
        }

        return sheet;
    }

    // The cell drawn at glyph position n, -1 where nothing is drawn.
    int cellAt (const juce::Image& image, int position, int x = 11, int y = 15)
    {
        // Glyph positions start 3 pixels in and 1 pixel down on a 24-pixel pitch; position 2 with
        // the default x = 11, y = 15 reads pixel (62, 16).
        const auto pixel = image.getPixelAt (3 + 24 * position + x, 1 + y);

        // A transparent pixel means the display left that spot blank.
        if (pixel.getAlpha() == 0)
            return -1;

        for (int cell = 0; cell < 64; ++cell)
            if (TestPictures::sameColour (pixel, colourNumber (cell)))
                return cell;

        // -2 separates a drawn pixel of no cell colour, such as the white border, from a blank one
        // (-1).
        return -2;
    }

    struct DisplayFixture : ::testing::Test
    {
        DisplayFixture()
        {
            display.setGlyphSheet (numberedSheet());
            // 76 pixels is enough for three glyphs: 3 + 3 × 24 = 75.
            display.setBounds (0, 0, 76, 76);
            display.channel = 0;
            display.setVisible (true);    // an invisible component's buffered picture is never invalidated
        }

        juce::Image show (const juce::String& text, bool nonNegative)
        {
            display.setText (text, juce::dontSendNotification);
            display.nonNegative = nonNegative;
            // The repaint invalidates the buffered picture, so the snapshot shows the new text
            // rather than the old.
            display.repaint();
            return display.createComponentSnapshot (display.getLocalBounds(), false);
        }

        GlyphDisplay display { "Ch 1", "Ch 1" };
    };
}

TEST (GlyphDisplay, FormatGainGivesTwoDigitsAndTheSign)
{
    // nonNegative is both the expected return value of formatGain and the expected sign it stores.
    const struct { double value; int scale; const char* digits; bool nonNegative; } cases[] = {
        { 0.0, ControlRules::line, "20", false },
        { 0.5, ControlRules::line, "00", true },
        { 1.0, ControlRules::line, "20", true },
        { 0.0, ControlRules::di, "30", true },
        { 1.0, ControlRules::di, "60", true },
        { 0.0, ControlRules::mic, "20", true },
        { 0.58, ControlRules::mic, "49", true },
        { 1.0, ControlRules::mic, "70", true },
        { 0.5, 7, "45", true },    // any other input reads on the mic scale
    };

    for (const auto& c : cases)
    {
        GlyphDisplay display ("d", "");
        // Prefilling with 'x' makes any write past the two digits and the terminator show up at
        // out[3].
        char out[4] = { 'x', 'x', 'x', 'x' };

        EXPECT_EQ (display.formatGain (c.value, ChannelStripPanel::gainScaleOf (c.scale), out), c.nonNegative) << c.value << " scale " << c.scale;
        EXPECT_STREQ (out, c.digits) << c.value << " scale " << c.scale;
        EXPECT_EQ (out[3], 'x');    // exactly three bytes written
        // formatGain also records the value and its sign on the display itself.
        EXPECT_EQ (display.displayValue, c.value);
        EXPECT_EQ (display.nonNegative, c.nonNegative);
    }
}

TEST (GlyphDisplay, EveryKnobPositionReadsAsItsWholeStep)
{
    // The knob snaps its value to whole intervals the way the framework's slider does; every position
    // must read as the step it stands for, on every scale.
    const struct { int scale; int steps; int offset; } scales[] = {
        { ControlRules::mic, 51, 20 },
        { ControlRules::line, 41, -20 },
        { ControlRules::di, 31, 30 },
    };

    for (const auto& s : scales)
    {
        juce::Slider knob;
        // With steps - 1 intervals, mic step 29 is 0.58 and reads 20 + 29 = 49, matching the case
        // above.
        knob.setRange (0.0, 1.0, 1.0 / (s.steps - 1));
        GlyphDisplay display ("d", "");

        for (int step = 0; step < s.steps; ++step)
        {
            knob.setValue ((double) step / (s.steps - 1), juce::dontSendNotification);
            char out[3];
            display.formatGain (knob.getValue(), ChannelStripPanel::gainScaleOf (s.scale), out);
            const auto gain = step + s.offset;
            // Only the magnitude is shown, padded to two digits; line step 15 gives gain -5, which
            // reads "05" with nonNegative false.
            EXPECT_EQ (juce::String (out), juce::String (std::abs (gain)).paddedLeft ('0', 2)) << "scale " << s.scale << " step " << step;
            EXPECT_EQ (display.nonNegative, gain >= 0);
        }
    }
}

TEST_F (DisplayFixture, DrawsTwoCharactersAndTheSignGlyphFromTheSheet)
{
    const auto plus = GlyphDisplay::plusCell, minus = GlyphDisplay::minusCell;
    const auto allSegments = GlyphDisplay::allSegmentsCell;

    // In these cases digit d maps to cell 16 + d, and -1 marks a position left blank.
    const struct { const char* description; juce::String text; bool nonNegative; int cells[3]; } cases[] = {
        { "digits", "45", true, { 20, 21, plus } },
        { "minus", "20", false, { 18, 16, minus } },
        { "empty text", "", true, { 0, 0, plus } },
        { "one character", "7", false, { 23, 0, minus } },
        { "third character ignored", "123", true, { 17, 18, plus } },
        { "lower case", "a4", true, { -1, 20, plus } },
        { "upper case", "dB", true, { -1, 34, plus } },
        { "tab", "\t5", true, { allSegments, 21, plus } },
        { "low eight bits of the code point", juce::String::charToString (0x160) + "A", true, { -1, 33, plus } },
        { "Latin-1 above 159", juce::String::charToString (0xe9) + "0", true, { allSegments, 16, plus } },
    };

    for (const auto& c : cases)
    {
        const auto image = show (c.text, c.nonNegative);

        for (int position = 0; position < 3; ++position)
            EXPECT_EQ (cellAt (image, position), c.cells[position]) << c.description << ", glyph " << position;
    }
}

TEST_F (DisplayFixture, GlyphsAre22By30OnA24PixelPitchWithoutTheCellBorder)
{
    const auto image = show ("88", true);
    const auto digitEight = 24;

    for (int position = 0; position < 3; ++position)
    {
        // 24 is the cell the display uses for '8' (16 + 8).
        const auto expected = position < 2 ? digitEight : GlyphDisplay::plusCell;

        // The four corners of the 22 x 30 glyph carry the cell's own colour, never the border.
        for (const auto& corner : { juce::Point<int> (0, 0), { 21, 0 }, { 0, 29 }, { 21, 29 } })
            EXPECT_EQ (cellAt (image, position, corner.x, corner.y), expected) << position << " " << corner.toString();
    }

    // Two blank columns between neighbours, one above, and nothing left of the first glyph.
    EXPECT_EQ (cellAt (image, 0, 22, 10), -1);
    EXPECT_EQ (cellAt (image, 0, 23, 10), -1);
    // y = -1 reads the row just above the glyph, and x = -1 reads the column left of the first
    // glyph.
    EXPECT_EQ (cellAt (image, 0, 5, -1), -1);
    EXPECT_EQ (cellAt (image, 0, -1, 10), -1);
    EXPECT_EQ (cellAt (image, 2, 22, 10), -1);
}

TEST_F (DisplayFixture, DrawsNothingUntilItHasAChannel)
{
    // A negative channel must suppress all drawing even though text is set.
    display.channel = -1;
    const auto image = show ("45", true);

    for (int position = 0; position < 3; ++position)
        EXPECT_EQ (cellAt (image, position), -1);
}

TEST_F (DisplayFixture, ShowGainRepaintsForASignChangeAlone)
{
    display.showGain (0.0, ChannelStripPanel::gainScaleOf (ControlRules::line));    // "20" minus
    // showGain is not followed by show(), so the snapshot depends on showGain repainting by
    // itself.
    EXPECT_EQ (cellAt (display.createComponentSnapshot (display.getLocalBounds(), false), 2), GlyphDisplay::minusCell);

    display.showGain (1.0, ChannelStripPanel::gainScaleOf (ControlRules::line));    // "20" plus: same text, other sign
    // The text is unchanged, so only the sign change can have triggered the repaint seen next.
    EXPECT_EQ (display.getText(), "20");
    EXPECT_EQ (cellAt (display.createComponentSnapshot (display.getLocalBounds(), false), 2), GlyphDisplay::plusCell);
}
