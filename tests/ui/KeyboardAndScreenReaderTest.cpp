// The main screen as a keyboard and a screen reader meet it, headless: the screen sits in a window
// whose peer draws nowhere (support/HeadlessWindow.h), keys go in as the window system delivers them,
// and what a screen reader would say is read through the framework's accessibility handlers.

#include "ui/MainScreen.h"

#include "support/ComponentSearch.h"
#include "support/ModelSteps.h"
#include "support/HeadlessWindow.h"
#include "support/RecordingPresenter.h"
#include "support/TestDataFolder.h"
#include "support/UiEvents.h"

#include <gtest/gtest.h>

namespace
{
    const juce::KeyPress tab (juce::KeyPress::tabKey);
    const juce::KeyPress shiftTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    const juce::KeyPress space (juce::KeyPress::spaceKey);
    const juce::KeyPress escape (juce::KeyPress::escapeKey);

    juce::KeyPress command (int key)
    {
        return juce::KeyPress (key, juce::ModifierKeys::commandModifier, 0);
    }

    // What a screen reader learns of a component: its role, title and value.
    struct Spoken
    {
        juce::AccessibilityRole role = juce::AccessibilityRole::unspecified;
        juce::String title, value;
        bool checked = false;
    };

    Spoken spokenFor (juce::Component& component)
    {
        Spoken spoken;
        auto* handler = component.getAccessibilityHandler();

        if (handler == nullptr)
            return spoken;

        spoken.role = handler->getRole();
        spoken.title = handler->getTitle();
        spoken.checked = handler->getCurrentState().isChecked();

        if (auto* value = handler->getValueInterface())
            spoken.value = value->getCurrentValueAsString();

        return spoken;
    }

    // A label being edited has the focus in its text editor; it stands for the label.
    juce::Component* focusedControl()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();

        if (dynamic_cast<juce::TextEditor*> (focused) != nullptr)
            return focused->getParentComponent();

        return focused;
    }

    struct KeyboardAndScreenReader : ::testing::Test
    {
        KeyboardAndScreenReader()
        {
            // The network panel's first refresh, after its sweep of nothing, empties the rack tables.
            EXPECT_TRUE (runLoopUntil ([this] {
                return findChild<juce::TextButton> (screen.getSetupPanel().getNetworkPanel(), "Rescan")->getButtonText()
                       == "Scan Network";
            }));

            // Two racks found and shown on rack buttons 1 and 2; the first selected, with channel 3 on
            // the mic input at 42 dB with phantom power, a signal on it, and a 48 kHz sample rate.
            auto user = model.user();
            user.setRackCount (2);
            for (int n = 0; n < 2; ++n)
            {
                user.setButtonEntry (n, n);
                user.setSlotOfEntry (n, n);
            }
            user.texts (0).deviceName = "Stage Left 01";
            user.texts (1).deviceName = "Stage Right 02";
            report (Param::micGain + 2, 22);
            report (Param::phantom + 2, 1);
            report (Param::sampleRate, 2);
            model.reports (0).setSignalLed (2, 1);
            user.selectRack (0);

            EXPECT_TRUE (runLoopUntil ([this] { return rackButton (1).isVisible(); }));
            tick();
            screen.grabKeyboardFocus();
        }

        // A value as the rack reports it, once the rack's worker has sent what was pending.
        void report (int parameter, int value, int rack = 0)
        {
            ModelSteps::sendPendingChanges (model, rack);
            model.reports (rack).applyReported (parameter, value);
        }

        int value (int parameter, int rack = 0) const { return model.rack (rack).values[parameter]; }

        void tick()
        {
            screen.getChannelPanel().refresh();
            screen.getMasterPanel().refresh();
        }

        juce::TextButton& rackButton (int n) { return *findChild<juce::TextButton> (screen.getSetupPanel(), "Rack", (size_t) n); }

        // Presses the key once. Where Tab keeps a field being edited (at the ends of the field row),
        // Escape ends the editing first (the editor hears of it through the message loop).
        juce::Component* advance (const juce::KeyPress& key)
        {
            auto* before = focusedControl();
            window.press (key);

            if (focusedControl() == before && before != nullptr)
            {
                window.press (escape);
                runLoopUntil ([] { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) == nullptr; });
                window.press (key);
            }

            return focusedControl() == before ? nullptr : focusedControl();
        }

        // Presses the key until the focus comes back to where it started.
        std::vector<juce::Component*> walk (const juce::KeyPress& key)
        {
            std::vector<juce::Component*> stops;

            for (int presses = 0; presses < 200; ++presses)
            {
                auto* now = advance (key);
                if (now == nullptr || (! stops.empty() && now == stops.front()))
                    break;

                stops.push_back (now);
            }

            return stops;
        }

        // Tabs from the screen itself to the control.
        void focusOn (juce::Component& control)
        {
            screen.grabKeyboardFocus();
            for (int presses = 0; presses < 200 && focusedControl() != &control; ++presses)
                advance (tab);
            ASSERT_EQ (focusedControl(), &control);
        }

        ButtonLit& channelButton (int channel, int j) { return screen.getChannelPanel().getButton (6 * channel + j); }

        // The session's workers never start: the slots' lamps stay as the test sets them.
        static RackSession::Places placesWithIdleWorkers()
        {
            auto places = placesWithoutRacks();
            places.workerStartDelayMs = 3600 * 1000;
            return places;
        }

        RecordingPresenter presenter;
        const juce::File dataFolder = emptyDataFolder();
        RackSession session { placesWithIdleWorkers() };
        MainScreen screen { session };
        RackModel& model = session.model();
        HeadlessWindow window { screen };
    };
}

TEST_F (KeyboardAndScreenReader, TabGoesThroughTheControlsInReadingOrderAndBack)
{
    const auto forwards = walk (tab);

    // The top bar (two rack buttons, Save, Load, Setup, Lock), eight channels of a gain knob and six
    // buttons, the master section's five buttons (one of the two second rack actions shows), the
    // sixteen name and notes fields.
    ASSERT_EQ (forwards.size(), 6u + 8u * 7u + 5u + 16u);
    EXPECT_EQ (forwards[0], &rackButton (0));
    EXPECT_EQ (forwards[1], &rackButton (1));

    auto& strip = screen.getChannelPanel();
    for (int c = 0; c < channelCount; ++c)
    {
        const auto at = 6u + 7u * (size_t) c;
        EXPECT_EQ (forwards[at], &strip.getKnob (c)) << "channel " << c + 1;
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ (forwards[at + 1 + (size_t) j], &channelButton (c, j)) << "channel " << c + 1 << " button " << j;
    }

    auto& master = screen.getMasterPanel();
    const size_t masterAt = 6 + 56;
    for (const auto& [stop, button] : { std::pair<size_t, int> { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 4 }, { 4, 5 } })
        EXPECT_EQ (forwards[masterAt + stop], &master.getButton (button)) << "master stop " << stop;

    EXPECT_EQ (forwards[masterAt + 5]->getName(), "channelName 0");
    EXPECT_EQ (forwards[masterAt + 6]->getName(), "channelNotes 0");
    EXPECT_EQ (forwards.back()->getName(), "channelNotes 7");

    // Shift+Tab goes the same way backwards.
    auto backwards = walk (shiftTab);
    std::reverse (backwards.begin(), backwards.end());
    EXPECT_EQ (backwards, forwards);

    // The shown knob follows the chosen input: on the line input the line knob takes its place.
    report (Param::inputSelect + 2, 1);
    tick();
    const auto onLine = walk (tab);
    ASSERT_EQ (onLine.size(), forwards.size());
    EXPECT_EQ (onLine[6 + 7 * 2], &strip.getKnob (8 + 2));
}

TEST_F (KeyboardAndScreenReader, EveryControlSaysWhatItIsAndWhereItStands)
{
    // The order screen readers step through: the controls, with the lamps among them.
    std::vector<juce::Component*> stops;
    for (auto* control : screen.controlsInFocusOrder())
        if (control->isShowing() && control->isAccessible())
            stops.push_back (control);

    const auto spokenAt = [&stops] (const juce::String& title) -> Spoken
    {
        for (auto* control : stops)
            if (const auto spoken = spokenFor (*control); spoken.title == title)
                return spoken;
        return { juce::AccessibilityRole::unspecified, "(nothing titled " + title + ")", {}, false };
    };

    using Role = juce::AccessibilityRole;
    const struct { const char* title; Role role; const char* value; } expected[] = {
        { "Stage Left 01, channel 3, gain", Role::slider, "42 dB, mic input" },
        { "Stage Left 01, channel 1, gain", Role::slider, "20 dB, mic input" },
        { "channel 3, 48 V phantom", Role::toggleButton, "on" },
        { "channel 3, pad", Role::toggleButton, "off" },
        { "channel 3, low impedance", Role::toggleButton, "off" },
        { "channel 3, input and phase", Role::button, "mic input, phase normal" },
        { "channel 3, front input", Role::toggleButton, "off" },
        { "channel 3, filter", Role::toggleButton, "off" },
        { "channel 3, signal", Role::staticText, "present" },
        { "channel 4, signal", Role::staticText, "none" },
        { "power", Role::toggleButton, "off" },
        { "lock unit controls", Role::button, "off" },
        { "set", Role::button, "off" },
        { "mono", Role::toggleButton, "off" },
        { "headphone source", Role::button, "step 1 of 15" },
        { "sample rate", Role::staticText, "48 kHz" },
        { "sync", Role::staticText, "off" },
        { "unit lock", Role::staticText, "unlocked" },
        { "headphone routing", Role::staticText, "all off" },
        { "channel 3, name", Role::editableText, "Channel 3" },
        { "Stage Left 01", Role::button, "On" },
        { "Stage Right 02", Role::button, "Off" },
        { "Save", Role::button, "" },
    };

    for (const auto& e : expected)
    {
        const auto spoken = spokenAt (e.title);
        EXPECT_EQ (spoken.title, e.title);
        EXPECT_EQ (spoken.role, e.role) << e.title;
        EXPECT_EQ (spoken.value, e.value) << e.title;
    }

    EXPECT_TRUE (spokenAt ("channel 3, 48 V phantom").checked);
    EXPECT_FALSE (spokenAt ("channel 3, pad").checked);

    // Every stop has a title; the read-only lamps lie between the channels' and master's controls.
    for (auto* control : stops)
        EXPECT_TRUE (spokenFor (*control).title.isNotEmpty()) << control->getName();
    EXPECT_EQ (stops.size(), 6u + 8u * 8u + 5u + 8u + 16u + 1u);

    // The screen's accessible children come in the same order.
    auto* handler = screen.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    const auto children = handler->getChildren();
    ASSERT_EQ (children.size(), stops.size());
    for (size_t i = 0; i < stops.size(); ++i)
        EXPECT_EQ (&children[i]->getComponent(), stops[i]) << i;
}

TEST_F (KeyboardAndScreenReader, ValuesAndTitlesFollowTheRacksReports)
{
    auto& knob = screen.getChannelPanel().getKnob (2);
    focusOn (knob);
    EXPECT_EQ (spokenFor (knob).value, "42 dB, mic input");

    report (Param::micGain + 2, 30);
    report (Param::phase + 2, 1);
    report (Param::phantom + 2, 0);
    report (Param::sampleRate, 6);
    model.reports (0).setSignalLed (2, 2);
    tick();

    EXPECT_EQ (spokenFor (knob).value, "50 dB, mic input");
    EXPECT_EQ (spokenFor (channelButton (2, 3)).value, "mic input, phase inverted");
    EXPECT_EQ (spokenFor (channelButton (2, 0)).value, "off");
    EXPECT_EQ (spokenFor (screen.getMasterPanel().getSampleRateRow()).value, "192 kHz");
    EXPECT_EQ (spokenFor (screen.getChannelPanel().getSignalLamp (2)).value, "overload");

    // DI at its lowest: 30 dB.
    report (Param::inputSelect + 2, 2);
    tick();
    EXPECT_EQ (spokenFor (screen.getChannelPanel().getKnob (16 + 2)).value, "30 dB, DI input");

    // Another rack selected: the knobs carry its name.
    model.user().selectRack (1);
    tick();
    EXPECT_EQ (spokenFor (screen.getChannelPanel().getKnob (5)).title, "Stage Right 02, channel 6, gain");
}

TEST_F (KeyboardAndScreenReader, SpaceAndReturnPressButtonsAndArrowsTurnKnobs)
{
    auto& pad = channelButton (2, 1);
    focusOn (pad);

    window.press (space);
    EXPECT_TRUE (runLoopUntil ([this] { return value (Param::pad + 2) == 1; }));

    window.press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (runLoopUntil ([this] { return value (Param::pad + 2) == 0; }));

    // The input button: a press steps the input, Shift+Space turns the phase over instead.
    auto& input = channelButton (2, 3);
    focusOn (input);
    window.press (space);
    EXPECT_TRUE (runLoopUntil ([this] { return value (Param::inputSelect + 2) == 1; }));
    EXPECT_EQ (value (Param::phantom + 2), 0) << "the line input switches phantom power off";

    window.press (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (value (Param::phase + 2), 1);
    EXPECT_EQ (value (Param::inputSelect + 2), 1);
    runLoopFor (std::chrono::milliseconds (ChannelStripPanel::longPressMs + 100));
    EXPECT_EQ (value (Param::phase + 2), 1) << "no long press follows";

    // A knob turns by a step with Page Up (the line knob, shown now).
    tick();
    auto& lineKnob = screen.getChannelPanel().getKnob (8 + 2);
    focusOn (lineKnob);
    const int before = value (Param::lineGain + 2);
    lineKnob.setKeyHeldQuery ([] (const juce::KeyPress&) { return true; });
    window.press (juce::KeyPress (juce::KeyPress::pageUpKey));
    EXPECT_EQ (value (Param::lineGain + 2), before + 1);
}

TEST_F (KeyboardAndScreenReader, ShortcutsSaveLoadAndChooseARackWhereverTheFocusIs)
{
    focusOn (*findChild<juce::Label> (screen.getSetupPanel(), "channelName 4"));

    EXPECT_TRUE (window.press (command ('2')));
    EXPECT_EQ (model.selectedRack(), 1);
    EXPECT_TRUE (window.press (command ('1')));
    EXPECT_EQ (model.selectedRack(), 0);

    // A rack button with no rack behind it changes nothing.
    EXPECT_TRUE (window.press (command ('8')));
    EXPECT_EQ (model.selectedRack(), 0);
    EXPECT_FALSE (window.press (command ('9')));

    screen.grabKeyboardFocus();
    EXPECT_TRUE (window.press (command ('s')));
    EXPECT_TRUE (window.press (command ('o')));
    ASSERT_EQ (presenter.fileRequests.size(), 2u);
    EXPECT_TRUE (presenter.fileRequests[0].forSaving);
    EXPECT_FALSE (presenter.fileRequests[1].forSaving);
}

TEST_F (KeyboardAndScreenReader, TheFocusRingFollowsKeyboardFocusOnly)
{
    auto& ring = screen.getFocusRing();
    auto& knob = screen.getChannelPanel().getKnob (2);

    focusOn (knob);
    ASSERT_TRUE (runLoopUntil ([&] { return ring.isVisible() && ring.getTarget() == &knob; }));
    EXPECT_EQ (ring.getBounds(), screen.getLocalArea (&knob, knob.getLocalBounds()).expanded (FocusRing::margin));

    window.press (tab);
    ASSERT_TRUE (runLoopUntil ([&] { return ring.getTarget() == &channelButton (2, 0); }));
    EXPECT_TRUE (ring.isVisible());

    // Focus that comes with a mouse click shows no ring.
    {
        const UiEvents::ScopedModifiers mouseDown (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        channelButton (5, 1).grabKeyboardFocus();
        ASSERT_TRUE (runLoopUntil ([&] { return ! ring.isVisible(); }));
    }

    // The ring is drawn in the legend colour over the panel.
    focusOn (channelButton (2, 1));
    ASSERT_TRUE (runLoopUntil ([&] { return ring.isVisible() && ring.getTarget() == &channelButton (2, 1); }));
    const auto picture = screen.createComponentSnapshot (ring.getBounds());
    int ringPixels = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            ringPixels += picture.getPixelAt (x, y) == FocusRing::colour ? 1 : 0;
    EXPECT_GT (ringPixels, 40);
}
