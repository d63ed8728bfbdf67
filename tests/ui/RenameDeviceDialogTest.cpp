/*
 * Checks the rename dialog: its layout and starting text, which names a confirm accepts, and that
 * cancel and Escape end it with result 0. Each test runs the dialog inside a ModalHost, presses a
 * button or key, and then reads three things: the host's result, the dialog's newName and the
 * message boxes the RecordingPresenter captured. An accepted name ends with result 1 and no box. A
 * name longer than 21 characters ends with 0 and one refusal box. The last test needs a real
 * window for keyboard focus and skips itself elsewhere.
 */
#include "ui/RenameDeviceDialog.h"

#include "support/ComponentSearch.h"
#include "support/ModalHost.h"
#include "support/RecordingPresenter.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

namespace
{
    // This is the exact text of the one box shown when a name is refused. It is compared exactly,
    // so any change to the dialog's wording must be made here too.
    const juce::String refusal = "Name cannot be more than 21 characters";

    // Builds count copies of one UTF-8 character, so a length can be set in characters while the
    // bytes per character vary. For example, repeated ("a", 3) gives "aaa".
    juce::String repeated (const char* utf8Character, int count)
    {
        return juce::String::fromUTF8 (utf8Character).repeatedString (juce::String::fromUTF8 (utf8Character), count);
    }

    // Members are built in declaration order: the presenter first, then the dialog, then the host
    // around the finished dialog. They are destroyed in reverse order.
    struct RenameDialog : testing::Test
    {
        RecordingPresenter presenter;
        RenameDeviceDialog screen;
        ModalHost host { screen };

        // The child names used here must match the component names the dialog gives its editor and
        // buttons.
        juce::TextEditor& editor() { return *findChild<juce::TextEditor> (screen, "newNameEdit"); }
        juce::Button& button (const char* name) { return *findChild<juce::Button> (screen, name); }
    };

    enum class Gesture { okClick, returnKey };

    struct NameCase
    {
        const char* what;
        juce::String typed;
        // This is the modal result the host should report: 1 when the name is accepted, 0 when it
        // is refused.
        int expectedResult;
    };
}

TEST_F (RenameDialog, BuildsItsComponentsAndShowsThePresentName)
{
    EXPECT_EQ (screen.getWidth(), 450);
    EXPECT_EQ (screen.getHeight(), 160);
    EXPECT_EQ (button ("okButton").getBounds(), juce::Rectangle<int> (150, 112, 72, 24));
    EXPECT_EQ (button ("okButton").getButtonText(), "Ok");
    EXPECT_EQ (button ("okButton").findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF005100));
    EXPECT_EQ (button ("cancelButton").getBounds(), juce::Rectangle<int> (250, 112, 72, 24));
    EXPECT_EQ (button ("cancelButton").findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF900E28));
    EXPECT_EQ (findChild<juce::Label> (screen, "newNameHeader")->getText(), "Enter a new Name\n");
    EXPECT_EQ (editor().getBounds(), juce::Rectangle<int> (50, 56, 350, 24));
    EXPECT_EQ (editor().getText(), "New Name...");
    EXPECT_FALSE (editor().isMultiLine());

    // setCurrentName fills both the editor and newName, which gives a later cancel a name to keep.
    screen.setCurrentName ("Stage Left");
    EXPECT_EQ (editor().getText(), "Stage Left");
    EXPECT_EQ (screen.newName, "Stage Left");
}

TEST_F (RenameDialog, NamesUpToTwentyOneCharactersAreAcceptedLongerOnesRefused)
{
    // The limit counts characters, not bytes: 21 four-byte characters (84 bytes) still pass. The
    // empty string is accepted too.
    const NameCase cases[] = {
        { "21 ASCII characters", repeated ("a", 21), 1 },
        { "22 ASCII characters", repeated ("a", 22), 0 },
        { "21 two-byte characters (42 bytes)", repeated ("\xc3\xa9", 21), 1 },
        { "22 two-byte characters", repeated ("\xc3\xa9", 22), 0 },
        { "21 four-byte characters (84 bytes)", repeated ("\xf0\x9f\x8e\xa4", 21), 1 },
        { "empty", juce::String(), 1 },
    };

    // Both ways of confirming, the Ok click and Return in the editor, must apply the same check,
    // so every case runs once per gesture.
    for (const auto gesture : { Gesture::okClick, Gesture::returnKey })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (gesture == Gesture::okClick ? ", Ok" : ", Return"));
            // A fresh presenter, dialog and host are made for each case, so boxes and results from
            // one case cannot leak into the next.
            RecordingPresenter recorder;
            RenameDeviceDialog rename;
            ModalHost dialog (rename);
            rename.setCurrentName ("Old Name");

            auto& edit = *findChild<juce::TextEditor> (rename, "newNameEdit");
            edit.setText (c.typed);

            // keyPressed must return true, which shows the editor itself handled Return.
            if (gesture == Gesture::okClick)
                findChild<juce::Button> (rename, "okButton")->triggerClick();
            else
                EXPECT_TRUE (edit.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));

            // ASSERT stops this case at once if no result or a wrong one comes, before the name
            // and box checks run.
            ASSERT_EQ (dialog.waitForResult(), c.expectedResult);
            // newName holds the typed text even when it is refused and the result is 0.
            EXPECT_EQ (rename.newName, c.typed);

            if (c.expectedResult == 1)
            {
                EXPECT_TRUE (recorder.messageBoxes.empty());
            }
            else
            {
                // A refusal shows exactly one box, and its title is empty.
                ASSERT_EQ (recorder.messageBoxes.size(), 1u);
                EXPECT_EQ (recorder.messageBoxes[0].title, "");
                EXPECT_EQ (recorder.messageBoxes[0].message, refusal);
            }
        }
    }
}

TEST_F (RenameDialog, CancelAndEscapeEndWithZeroAndKeepTheLastName)
{
    screen.setCurrentName ("Stage Left");
    editor().setText ("Typed but cancelled");
    button ("cancelButton").triggerClick();
    EXPECT_EQ (host.waitForResult(), 0);
    // Cancel drops the typed text, and newName keeps what setCurrentName gave it.
    EXPECT_EQ (screen.newName, "Stage Left");
    EXPECT_TRUE (presenter.messageBoxes.empty());

    // A second dialog is needed for the Escape path, since the first one has already ended.
    RenameDeviceDialog other;
    ModalHost otherHost (other);
    other.setCurrentName ("Rack A");
    auto& edit = *findChild<juce::TextEditor> (other, "newNameEdit");
    edit.setText ("Typed then escaped");
    edit.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (otherHost.waitForResult(), 0);
    EXPECT_EQ (other.newName, "Rack A");
}

// Focus needs a real window: run by the ui_on_display test under Xvfb, skipped elsewhere.
TEST (RenameDialogOnDisplay, TheEditorTakesTheFocusWithItsTextSelected)
{
    // Skips the test unless the environment variable is set to something non-empty.
    if (! juce::SystemStats::getEnvironmentVariable ("TARN_REAL_DISPLAY", {}).isNotEmpty())
        GTEST_SKIP() << "needs a real display (ctest -R ui_on_display)";

    RenameDeviceDialog screen;
    screen.setCurrentName ("Stage Left");
    auto& edit = *findChild<juce::TextEditor> (screen, "newNameEdit");

    juce::DialogWindow::LaunchOptions options;
    // setNonOwned keeps the window from deleting the screen, which lives on this test's stack.
    options.content.setNonOwned (&screen);
    options.dialogTitle = "Rename Device:2260 ZAR on 127.0.0.11";
    options.useNativeTitleBar = false;
    options.resizable = false;
    // The SafePointer turns null when the window is deleted, and that is how the test sees it
    // close after Return.
    juce::Component::SafePointer<juce::DialogWindow> window (options.launchAsync());

    // Focus arrives after the window is launched, so the loop runs until the editor has it. At
    // that point all 10 characters of "Stage Left" must be selected.
    ASSERT_TRUE (runLoopUntil ([&] { return edit.hasKeyboardFocus (false); }));
    EXPECT_EQ (edit.getHighlightedRegion(), juce::Range<int> (0, 10));

    // Typing replaces the present name.
    edit.keyPressed (juce::KeyPress ('x', {}, 'x'));
    EXPECT_EQ (edit.getText(), "x");

    edit.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (runLoopUntil ([&] { return window == nullptr; }));
    // Return confirms the one-character name, so newName is "x".
    EXPECT_EQ (screen.newName, "x");
}
