/*
 * Builds the outlines of seven-segment glyphs in cell coordinates. segmentsFor turns a character
 * into a bit mask of segments, and segmentPath turns that mask into one path: each lit segment is
 * a six-cornered bar, the point is a small circle, and the same forward lean is applied to the
 * whole path. signPath builds the sign glyph from rectangles and the outline of the letters dB,
 * with the same lean. cellToReadout then places any of these paths in the readout, so callers
 * build a path first and map it second.
 */
#include "SevenSegment.h"

#include "ArtKit.h"

namespace SevenSegment
{
    namespace
    {
        // The digit's box and its segments (before the slant), in cell coordinates.
        constexpr float left = 4.5f, right = 17.0f, top = 3.5f, bottom = 26.5f;
        // With top 3.5 and bottom 26.5 the middle row is at 15, which is also the row the lean
        // leaves in place.
        constexpr float middle = 0.5f * (top + bottom);
        constexpr float thickness = 3.2f;
        constexpr float gap = 0.5f;
        constexpr float slant = 0.09f;

        // Segment centre lines sit half a thickness inside the box: left 6.1, right 15.4, top 5.1
        // and bottom 24.9.
        constexpr float leftLine = left + 0.5f * thickness, rightLine = right - 0.5f * thickness;
        constexpr float topLine = top + 0.5f * thickness, bottomLine = bottom - 0.5f * thickness;

        // Leans the glyph forward about its middle row, like the digits of a real display.
        juce::AffineTransform lean()
        {
            // As a matrix this gives x' = x + slant * (middle - y) and leaves y unchanged, so rows
            // above the middle move right and rows below move left; the top line at y 5.1 moves
            // about 0.89 px right.
            return { 1.0f, -slant, slant * middle, 0.0f, 1.0f, 0.0f };
        }

        void addPolygon (juce::Path& path, std::initializer_list<juce::Point<float>> corners)
        {
            // Dereferences the first corner without a check, so the list must not be empty; every
            // call here passes six corners.
            path.startNewSubPath (*corners.begin());
            for (auto corner = corners.begin() + 1; corner != corners.end(); ++corner)
                path.lineTo (*corner);
            path.closeSubPath();
        }

        void addHorizontal (juce::Path& path, float y)
        {
            const float half = 0.5f * thickness;
            // A flat bar with pointed ends whose tips sit on the centre line, gap in from the
            // vertical lines. The top bar runs from 6.6 to 14.9 and spans y 3.5 to 6.7.
            addPolygon (path, { { leftLine + gap, y }, { leftLine + gap + half, y - half },
                                { rightLine - gap - half, y - half }, { rightLine - gap, y },
                                { rightLine - gap - half, y + half }, { leftLine + gap + half, y + half } });
        }

        void addVertical (juce::Path& path, float x, float from, float to)
        {
            const float half = 0.5f * thickness;
            // The same shape turned upright; each tip is gap short of the crossing line, so two
            // meeting segments leave 1 px between their tips.
            addPolygon (path, { { x, from + gap }, { x + half, from + gap + half }, { x + half, to - gap - half },
                                { x, to - gap }, { x - half, to - gap - half }, { x - half, from + gap + half } });
        }
    }

    // Characters not listed, including space and lowercase letters, give 0 and so a blank glyph;
    // several characters share a shape, such as 0 and O or 5 and S.
    int segmentsFor (char character)
    {
        switch (character)
        {
            case '0': case 'O': return a | b | c | d | e | f;
            case '1':           return b | c;
            case '2': case 'Z': return a | b | d | e | g;
            case '3':           return a | b | c | d | g;
            case '4':           return b | c | f | g;
            case '5': case 'S': return a | c | d | f | g;
            case '6':           return a | c | d | e | f | g;
            case '7':           return a | b | c;
            case '8':           return a | b | c | d | e | f | g;
            case '9':           return a | b | c | d | f | g;
            case 'A':           return a | b | c | e | f | g;
            case 'B':           return c | d | e | f | g;
            case 'C': case '(': case '[': return a | d | e | f;
            case 'D':           return b | c | d | e | g;
            case 'E':           return a | d | e | f | g;
            case 'F':           return a | e | f | g;
            case 'G':           return a | c | d | e | f;
            case 'H': case 'X': return b | c | e | f | g;
            case 'I':           return e | f;
            case 'J':           return b | c | d | e;
            case 'K':           return a | c | e | f | g;
            case 'L':           return d | e | f;
            case 'M':           return a | b | c | e | f;
            case 'N':           return c | e | g;
            case 'P':           return a | b | e | f | g;
            case 'Q':           return a | b | c | f | g;
            case 'R':           return e | g;
            case 'T':           return d | e | f | g;
            case 'U':           return b | c | d | e | f;
            case 'V':           return c | d | e;
            case 'W':           return b | d | f;
            case 'Y':           return b | c | d | f | g;
            case ')':           return a | b | c | d;
            case '!':           return b | point;
            case '"':           return b | f;
            case '#':           return a | d | g;
            case '*':           return a | b | f | g;
            case '+':           return b | c | g;
            case ',': case '.': return point;
            case '-':           return g;
            case '/':           return b | e | g;
            case ':':           return a | d;
            case ';':           return d | point;
            case '<':           return d | e | g;
            case '=':           return d | g;
            case '>':           return c | d | g;
            case '?':           return a | b | e | g | point;
            case '@':           return a | b | c | d | e | g;
            // all is 255, so these characters light every segment and the point.
            case '$': case '%': case '\\': case ']': case '^': case '_': return all;
            default:            return 0;
        }
    }

    // Every lit bar goes into the same path, so the order of these tests has no effect on the
    // result; bits above point are ignored.
    juce::Path segmentPath (int segments)
    {
        juce::Path path;
        if (segments & a) addHorizontal (path, topLine);
        if (segments & g) addHorizontal (path, middle);
        if (segments & d) addHorizontal (path, bottomLine);
        if (segments & b) addVertical (path, rightLine, topLine, middle);
        if (segments & c) addVertical (path, rightLine, middle, bottomLine);
        if (segments & e) addVertical (path, leftLine, middle, bottomLine);
        if (segments & f) addVertical (path, leftLine, topLine, middle);
        if (segments & point)
            path.addEllipse (right + 0.4f, bottom - thickness, thickness, thickness);

        // The lean is applied after the point is added, so the point leans along with the bars.
        path.applyTransform (lean());
        return path;
    }

    juce::Path signPath (bool plus)
    {
        // The bar is centred at x 6.5, so its 9 px run from 2 to 11, inside signGlyphRight.
        constexpr float barLength = 9.0f, centreX = 6.5f, centreY = 8.6f;
        const float half = 0.5f * thickness;

        juce::Path path;
        path.addRectangle (centreX - 0.5f * barLength, centreY - half, barLength, thickness);
        if (plus)
        {
            // The upright stroke of the plus is two pieces that stop at the bar's edges: 4.1 to
            // 7.0 above it and 10.2 to 13.1 below it.
            path.addRectangle (centreX - half, centreY - 0.5f * barLength, thickness, 0.5f * barLength - half);
            path.addRectangle (centreX - half, centreY + half, thickness, 0.5f * barLength - half);
        }

        juce::GlyphArrangement letters;
        letters.addLineOfText (ArtKit::legendFont (10.0f, true), "dB", 0.0f, 0.0f);
        juce::Path decibels;
        letters.createPath (decibels);
        // The letters are scaled, keeping their proportions, and centred in the box from x 1.6 to
        // 11.8 and y 15.5 to 25.5, which lies below the sign and left of x 13.
        decibels.applyTransform (decibels.getTransformToScaleToFit ({ 1.6f, 15.5f, 10.2f, 10.0f }, true,
                                                                    juce::Justification::centred));
        path.addPath (decibels);

        path.applyTransform (lean());
        return path;
    }

    juce::AffineTransform cellToReadout (juce::Point<float> glyphOrigin)
    {
        // Shifting by -1 puts the cell's inner area at the origin, and scaling by 22/21 and 30/29
        // stretches it to the full cell; the cell point (22, 30) maps to (22, 30) past the origin,
        // and (1, 1) maps to the origin itself.
        return juce::AffineTransform::translation (-1.0f, -1.0f)
                   .scaled ((float) cellWidth / (float) (cellWidth - 1), (float) cellHeight / (float) (cellHeight - 1))
                   .translated (glyphOrigin);
    }
}
