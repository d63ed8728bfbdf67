/*
 * Tests for the Knob widget. The knob composes its picture layers into a cache image turned by its
 * proportion, steps its value from arrow and page keys, and limits hits to an optional area. The
 * fixture builds a 76-px knob with range 0 to 1 in steps of 0.02. It also gives the knob a
 * key-held query backed by heldKeys, which press fills just before calling keyPressed and empties
 * after. Most checks sample the alpha of the cache image at a point computed by markAt.
 */
#include "support/TestPictures.h"
#include "ui/widgets/Knob.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    // Two distinct colours let a pixel comparison tell which layer drew it.
    const auto pointerColour = juce::Colours::red;
    const auto shadowColour = juce::Colours::blue;

    // A pointer layer with one mark at 12 o'clock (centre 38, 6): the knob turns it to its angle.
    Pictures::KnobLayers markedLayers()
    {
        Pictures::KnobLayers layers;
        // The 5-px dot centred near (38, 6) sits 32 px above the picture centre (38, 38), which is
        // the radius markAt assumes.
        layers.pointer = TestPictures::dot (pointerColour, { 36, 4, 5, 5 });
        return layers;
    }

    struct KnobFixture : ::testing::Test
    {
        explicit KnobFixture (Pictures::KnobLayers layers = markedLayers())
            : knob (0, 0, "Mic Gain Ch1", layers)
        {
            knob.setBounds (0, 0, 76, 76);
            knob.setVisible (true);
            knob.setRange (0.0, 1.0, 0.02);
            knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            // The knob asks this query whether a key is still down. It answers from heldKeys by
            // code and modifiers, so Up is not held when only Shift+Up was inserted, and the
            // reverse also holds.
            knob.setKeyHeldQuery ([this] (const juce::KeyPress& key) { return heldKeys.count (describe (key)) != 0; });
        }

        static juce::String describe (const juce::KeyPress& key)
        {
            // The raw modifier flags are part of the key's identity, so Up and Shift+Up describe
            // as different strings.
            return juce::String (key.getKeyCode()) + "/" + juce::String (key.getModifiers().getRawFlags());
        }

        bool press (int keyCode, bool shift, bool held = true)
        {
            // The last argument is the text character, which is left at 0.
            const juce::KeyPress key (keyCode, shift ? juce::ModifierKeys::shiftModifier : 0, 0);

            // With held false, the press looks like a replay after the key was released.
            if (held)
                heldKeys.insert (describe (key));

            // Calls the knob's KeyListener entry point with the knob as the originating component.
            // Clearing heldKeys afterwards keeps each press independent.
            const auto handled = static_cast<juce::KeyListener&> (knob).keyPressed (key, &knob);
            heldKeys.clear();
            return handled;
        }

        Knob knob;
        std::set<juce::String> heldKeys;
    };

    bool opaqueAt (const juce::Image& image, juce::Point<float> point)
    {
        // The point is rounded to the nearest pixel, and only alpha above 128 counts as drawn.
        return image.getPixelAt (juce::roundToInt (point.x), juce::roundToInt (point.y)).getAlpha() > 128;
    }

    // Where a mark 32 px above the centre of a 76-px picture lands when turned clockwise by degrees.
    juce::Point<float> markAt (double degrees)
    {
        const auto radians = juce::degreesToRadians (degrees);
        // For example, 90 degrees gives (70, 38), and 360 degrees gives (38, 6), where the mark is
        // drawn.
        return { 38.0f + 32.0f * (float) std::sin (radians), 38.0f - 32.0f * (float) std::cos (radians) };
    }
}

TEST_F (KnobFixture, PointerTurnsThrough290DegreesFromSevenToFiveOClock)
{
    // The degrees follow 215 + 290 × proportion. For example, 0.2 gives 215 + 58 = 273.
    const struct { double proportion; double degrees; } cases[] = {
        { 0.0, 215.0 },   // minimum: about 7 o'clock
        { 0.5, 360.0 },   // halfway: straight up
        { 1.0, 505.0 },   // maximum: about 5 o'clock
        { 0.2, 273.0 },   // just past 9 o'clock
    };

    for (const auto& c : cases)
    {
        knob.setValue (c.proportion, juce::dontSendNotification);
        ASSERT_TRUE (knob.renderImage());
        const auto& picture = knob.getCacheImage();

        EXPECT_TRUE (opaqueAt (picture, markAt (c.degrees))) << c.proportion;
        // The mirror image of the expected place stays empty: the turn is clockwise.
        if (c.degrees != 360.0)
        {
            // Subtracting from 360 keeps the cosine and negates the sine, which mirrors the point
            // across the vertical centre line. At 360 the mirror is the same point, so that case
            // is skipped.
            EXPECT_FALSE (opaqueAt (picture, markAt (360.0 - c.degrees))) << c.proportion;
        }
        EXPECT_EQ (picture.getWidth(), 76);
    }
}

TEST_F (KnobFixture, RendersOnlyWhenTheProportionChanges)
{
    // renderImage reports whether it drew. A second call at an unchanged proportion returns false.
    EXPECT_TRUE (knob.renderImage());    // the first render always draws, even at proportion 0
    EXPECT_FALSE (knob.renderImage());

    knob.setValue (0.4, juce::dontSendNotification);
    EXPECT_TRUE (knob.renderImage());
    EXPECT_FALSE (knob.renderImage());

    // Paint only copies the composed picture.
    const auto snapshot = knob.createComponentSnapshot (knob.getLocalBounds(), false);
    // 215 + 0.4 × 290 = 331 degrees, just left of straight up.
    EXPECT_TRUE (opaqueAt (snapshot, markAt (215.0 + 0.4 * 290.0)));
}

TEST (Knob, ComposesBaseShadowCapPointerInThatOrder)
{
    // At halfway the turn is a full circle, so every layer lies as drawn. Each layer covers a
    // different part, overlapping the ones below it.
    Pictures::KnobLayers layers;
    // The base is fully opaque, so every sampled pixel has a colour. (60, 60) shows green over the
    // blue half, which puts the cap above the shadow.
    layers.base = TestPictures::solid (juce::Colours::white, 76, 76);
    layers.pointerShadow = TestPictures::dot (shadowColour, { 38, 0, 38, 76 });    // right half
    layers.cap = TestPictures::dot (juce::Colours::green, { 0, 38, 76, 38 });      // bottom half
    layers.pointer = TestPictures::dot (pointerColour, { 0, 0, 38, 38 });          // top-left quarter

    Knob knob (0, 0, "knob", layers);
    knob.setBounds (0, 0, 76, 76);
    knob.setRange (0.0, 1.0, 0.02);
    knob.setValue (0.5, juce::dontSendNotification);
    knob.renderImage();
    const auto& picture = knob.getCacheImage();

    EXPECT_EQ (picture.getPixelAt (15, 15), pointerColour);
    EXPECT_EQ (picture.getPixelAt (60, 15), shadowColour);
    EXPECT_EQ (picture.getPixelAt (15, 60), juce::Colours::green);
    EXPECT_EQ (picture.getPixelAt (60, 60), juce::Colours::green);

    // With the cap gone, the bottom-left quarter is covered by nothing but the white base.
    layers.cap = {};    // a missing layer is skipped
    Knob withoutCap (0, 0, "knob", layers);
    withoutCap.setBounds (0, 0, 76, 76);
    withoutCap.setRange (0.0, 1.0, 0.02);
    withoutCap.setValue (0.5, juce::dontSendNotification);
    withoutCap.renderImage();
    EXPECT_EQ (withoutCap.getCacheImage().getPixelAt (15, 60), juce::Colours::white);
}

TEST (Knob, PointerShadowTurnsAboutAPointBelowAndRightOfItsCentre)
{
    Pictures::KnobLayers layers;
    layers.pointerShadow = TestPictures::dot (shadowColour, { 36, 4, 5, 5 });

    Knob knob (0, 0, "knob", layers);
    knob.setBounds (0, 0, 76, 76);
    knob.setRange (0.0, 1.0, 0.02);
    // Value 1.0 gives 505 degrees, where turning about (44, 43) and turning about the centre land
    // far apart.
    knob.setValue (1.0, juce::dontSendNotification);
    knob.renderImage();

    // (38, 6) turned by 505 degrees about (44, 43) lands near (70, 70); about the centre it would be
    // near (56, 64).
    EXPECT_TRUE (opaqueAt (knob.getCacheImage(), { 70.0f, 70.0f }));
    // This is where the mark would land if the shadow turned about the picture centre.
    EXPECT_FALSE (opaqueAt (knob.getCacheImage(), markAt (505.0)));
}

namespace
{
    // Counts listener callbacks so a test can check that one key press sends one drag start, one
    // change and one drag end.
    struct DragCounter : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++changes; }
        void sliderDragStarted (juce::Slider*) override { ++started; }
        void sliderDragEnded (juce::Slider*) override { ++ended; }

        int changes = 0, started = 0, ended = 0;
    };
}

TEST_F (KnobFixture, KeysStepTheProportionWithShiftSwappingFineAndCoarse)
{
    const auto up = juce::KeyPress::upKey, down = juce::KeyPress::downKey;
    const auto left = juce::KeyPress::leftKey, right = juce::KeyPress::rightKey;
    const auto pageUp = juce::KeyPress::pageUpKey, pageDown = juce::KeyPress::pageDownKey;

    // Without Shift, arrows step by 0.001 and page keys by 0.01, and Shift swaps the two. At
    // interval 0.02 a fine step from 0.5 is raised to one interval, giving 0.52.
    const struct { double interval; int key; bool shift; double expected; } cases[] = {
        // A fine interval shows the step sizes themselves.
        { 0.001, up, false, 0.501 },
        { 0.001, right, false, 0.501 },
        { 0.001, down, false, 0.499 },
        { 0.001, left, false, 0.499 },
        { 0.001, pageUp, false, 0.51 },
        { 0.001, pageDown, false, 0.49 },
        { 0.001, up, true, 0.51 },
        { 0.001, down, true, 0.49 },
        { 0.001, pageUp, true, 0.501 },
        { 0.001, pageDown, true, 0.499 },
        // With the mic knob's interval every step moves at least one full interval.
        { 0.02, up, false, 0.52 },
        { 0.02, pageDown, false, 0.48 },
        { 0.02, pageUp, true, 0.52 },
    };

    for (const auto& c : cases)
    {
        // The value is reset without notification each time, so the counter sees only what the key
        // press sends.
        knob.setRange (0.0, 1.0, c.interval);
        knob.setValue (0.5, juce::dontSendNotification);
        DragCounter counter;
        knob.addListener (&counter);

        EXPECT_TRUE (press (c.key, c.shift));
        EXPECT_NEAR (knob.getValue(), c.expected, 1e-9) << c.key << " shift " << c.shift << " interval " << c.interval;
        EXPECT_EQ (counter.started, 1);
        EXPECT_EQ (counter.changes, 1);
        EXPECT_EQ (counter.ended, 1);

        // The listener is removed before the counter goes out of scope at the end of the
        // iteration.
        knob.removeListener (&counter);
    }
}

TEST_F (KnobFixture, StepAtTheEndStillSendsTheDragNotifications)
{
    DragCounter counter;
    knob.addListener (&counter);
    knob.setValue (1.0, juce::dontSendNotification);

    EXPECT_TRUE (press (juce::KeyPress::upKey, false));
    // At the maximum, Up leaves the value at 1.0 and sends no change callback, yet one drag start
    // and one drag end are still sent.
    EXPECT_EQ (knob.getValue(), 1.0);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (counter.started, 1);
    EXPECT_EQ (counter.ended, 1);

    knob.removeListener (&counter);
}

TEST_F (KnobFixture, KeysThatDoNotActAreStillHandled)
{
    DragCounter counter;
    knob.addListener (&counter);
    knob.setValue (0.5, juce::dontSendNotification);

    // Replayed after the key was let go.
    EXPECT_TRUE (press (juce::KeyPress::upKey, false, false));

    // Held, but with another Shift state than the press says.
    {
        // Up without Shift is marked held, but the press carries Shift, so the describe strings
        // differ and the query reports the key as not held.
        heldKeys.insert (describe (juce::KeyPress (juce::KeyPress::upKey)));
        const juce::KeyPress shiftedUp (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0);
        EXPECT_TRUE (static_cast<juce::KeyListener&> (knob).keyPressed (shiftedUp, &knob));
        heldKeys.clear();
    }

    // Disabled, itself or through a parent.
    knob.setEnabled (false);
    // Disabled, the knob still claims the key but does not move.
    EXPECT_TRUE (press (juce::KeyPress::upKey, false));
    knob.setEnabled (true);

    juce::Component parent;
    parent.addChildComponent (knob);
    parent.setEnabled (false);
    // Disabling the parent has the same effect on the child knob.
    EXPECT_TRUE (press (juce::KeyPress::pageUpKey, false));
    parent.removeChildComponent (&knob);

    // A two-value style.
    knob.setSliderStyle (juce::Slider::TwoValueHorizontal);
    // The two-value style ignores the step but still reports the key as handled.
    EXPECT_TRUE (press (juce::KeyPress::upKey, false));
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);

    EXPECT_EQ (knob.getValue(), 0.5);
    // None of the five presses above moved the value or sent a callback.
    EXPECT_EQ (counter.changes + counter.started + counter.ended, 0);

    // Other keys are left to other listeners.
    EXPECT_FALSE (press (juce::KeyPress::homeKey, false));
    // Home, a letter key and Shift+Space all return false.
    EXPECT_FALSE (press ('a', false));
    EXPECT_FALSE (press (juce::KeyPress::spaceKey, true));

    knob.removeListener (&counter);
}

TEST_F (KnobFixture, HitAreaLimitsWhereTheKnobCanBeHit)
{
    // With no hit area, any point inside the 76-px bounds hits.
    EXPECT_TRUE (knob.hitTest (2, 2));

    // The rectangle (10, 10, 50, 50) covers x and y 10 to 59, so 59 is inside and 60 is outside.
    knob.setHitArea (juce::Rectangle<int> (10, 10, 50, 50));
    EXPECT_TRUE (knob.hitTest (10, 10));
    EXPECT_TRUE (knob.hitTest (59, 59));
    EXPECT_FALSE (knob.hitTest (2, 2));
    EXPECT_FALSE (knob.hitTest (60, 30));

    // Passing nullopt restores hits over the whole bounds.
    knob.setHitArea (std::nullopt);
    EXPECT_TRUE (knob.hitTest (2, 2));
}
