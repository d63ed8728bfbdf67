/*
 * Tests how the window scale is chosen and kept. nearestPercent maps a desktop factor to the
 * nearest offered percent, 100, 125, 150 or 200, and percentFor prefers a user's Choice over that.
 * A Choice, either empty to follow the desktop or a percent, converts to text and back.
 */
#include "startup/WindowScale.h"

#include <gtest/gtest.h>

TEST (WindowScale, TheDesktopsFactorGoesToTheNearestOfferedScale)
{
    // Halfway cases go to the larger: 1.125 lies between 1.0 and 1.25 and gives 125, and 1.75
    // between 1.5 and 2.0 gives 200. Anything below 1.0 gives 100, and anything above 2.0 gives
    // 200.
    const struct { double factor; int percent; } cases[] = {
        { 1.0, 100 }, { 0.5, 100 }, { 0.0, 100 }, { 1.12, 100 },
        { 1.125, 125 },    // halfway: the larger
        { 1.2, 125 }, { 1.25, 125 }, { 1.4, 150 }, { 1.5, 150 }, { 1.74, 150 }, { 1.75, 200 },
        { 2.0, 200 }, { 3.0, 200 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (WindowScale::nearestPercent (c.factor), c.percent) << c.factor;

    // A chosen percent wins over the desktop factor, and an empty choice falls back to
    // nearestPercent, so 2.0 gives 200.
    EXPECT_EQ (WindowScale::percentFor (125, 2.0), 125);
    EXPECT_EQ (WindowScale::percentFor ({}, 2.0), 200);
}

TEST (WindowScale, ChoiceAsTextAndBack)
{
    for (const WindowScale::Choice choice : { WindowScale::Choice(), WindowScale::Choice (100), WindowScale::Choice (125),
                                              WindowScale::Choice (150), WindowScale::Choice (200) })
        EXPECT_EQ (WindowScale::fromText (WindowScale::toText (choice)), choice);

    EXPECT_EQ (WindowScale::toText ({}), "auto");
    EXPECT_EQ (WindowScale::toText (150), "150");

    // Anything that names no offered percent follows the desktop.
    // Numbers beyond the int range included: 2^32 + 100 must not wrap round to 100.
    for (const auto* text : { "", "auto", "175", "1.5", "150%", "0x96", "-150", "4294967396", "18446744073709551816",
                              "99999999999999999999999999999999125" })
        EXPECT_EQ (WindowScale::fromText (text), WindowScale::Choice()) << text;

    // percentFromText ignores blanks around the number.
    EXPECT_EQ (WindowScale::percentFromText (" 200 "), 200);
}
