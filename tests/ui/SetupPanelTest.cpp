/*
 * Drives the setup panel against a live RackSession and its RackModel. It checks the panel's
 * layout, rack buttons and link lamps, and the validation of channel names and notes. It also
 * covers the lock, the Setup dialog, polling, settings kept across runs, and saving and loading
 * stores. Tests act through the panel's widgets or the model's user() edits, then run the message
 * loop until the panel's timers and refreshes show the expected state. A RecordingPresenter
 * records message boxes, file requests and launched dialogs, and answers with chosenFile and
 * answerDialog. The OnDisplay tests need a real window for focus and skip themselves otherwise.
 */
#include "ui/SetupPanel.h"

#include "files/Settings.h"
#include "model/FieldText.h"
#include "support/ComponentSearch.h"
#include "support/ModelSteps.h"
#include "support/RecordingPresenter.h"
#include "support/TestDataFolder.h"
#include "support/Waits.h"
#include "ui/StorePreviewDialog.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

namespace
{
    // Members are built in declaration order: the data folder is emptied and the presenter made
    // before the session, and the session before the panel that holds it. Destruction runs in
    // reverse, so the panel goes before the session. model refers into the session, so it must not
    // be used after session is reset.
    struct SetupPanelTest : testing::Test
    {
        juce::File dataFolder = emptyDataFolder();
        RecordingPresenter presenter;
        juce::Component owner;
        std::unique_ptr<RackSession> session = std::make_unique<RackSession> (placesWithoutRacks());
        RackModel& model = session->model();
        std::unique_ptr<SetupPanel> panel = std::make_unique<SetupPanel> (&owner, *session);

        // The session's sweep (of nothing) ends at once; its refresh, which resets the slot tables and
        // the selection, comes at its first look. The tests set their own tables after it.
        void SetUp() override
        {
            // The Rescan button reading "Scan Network" is the sign used here that the first
            // refresh has run.
            ASSERT_TRUE (runLoopUntil ([this] {
                return findChild<juce::TextButton> (panel->getNetworkPanel(), "Rescan")->getButtonText() == "Scan Network";
            }));
        }

        // The label files' first pass only takes copies of the texts; changes are written from the
        // second on. The test runs the first pass itself, so that the timer's next one writes.
        void takeFirstLabelFilesPass() { session->syncLabelFiles(); }

        // index picks among children with the same name; for example, ("Rack", 7) is the eighth
        // rack button.
        juce::TextButton& button (const char* name, size_t index = 0)
        {
            return *findChild<juce::TextButton> (*panel, name, index);
        }

        // The store label is found by its name, which is two spaces.
        juce::Label& storeLabel() { return *findChild<juce::Label> (*panel, "  "); }
        // A field's name is its kind plus the channel index after a space; channel 3's name field,
        // for example, is "channelName 3".
        juce::Label& nameField (int c) { return *findChild<juce::Label> (*panel, "channelName " + juce::String (c)); }
        juce::Label& notesField (int c) { return *findChild<juce::Label> (*panel, "channelNotes " + juce::String (c)); }

        // Three assigned racks as the slot assignment leaves them: buttons in name order 1, 0, 2.
        void assignThreeRacks()
        {
            // Slot s gets names[s], a MAC ending in 1s, and slot and discovery index s. With the
            // button entries below, button 0 shows "Rack 3x", button 1 "Rack 12" and button 2
            // "Studio".
            const char* names[] = { "Rack 12", "Rack 3x", "Studio" };
            for (int s = 0; s < 3; ++s)
            {
                model.user().texts (s).deviceName = names[s];
                model.user().texts (s).macAddress = "00:00:00:00:00:1" + juce::String (s);
                model.user().setSlotOfEntry (s, s);
                model.user().setDiscoveryIndex (s, s);
            }
            model.user().setButtonEntry (0, 1);
            model.user().setButtonEntry (1, 0);
            model.user().setButtonEntry (2, 2);
            model.user().setRackCount (3);
            // Rack 0 is selected, and it sits on button 1.
            model.user().selectRack (0);
        }

        // Waits until channel 0's name field shows the rack's label, so the panel has refreshed
        // before the test types. The wait's result is not checked here.
        void selectRack (int rack)
        {
            model.user().selectRack (rack);
            runLoopUntil ([&] { return nameField (0).getText() == model.rack (rack).channelLabel[0]; });
        }
    };

    struct Bounds
    {
        const char* name;
        size_t index;
        juce::Rectangle<int> bounds;
        // colour is the button's background and text its text colour, both as ARGB.
        juce::uint32 colour, text;
    };
}

TEST_F (SetupPanelTest, TopButtonsSitAtTheirPlacesInTheirColours)
{
    // Rack buttons are 116 pixels apart starting at x = 79, so button 7 is at 79 + 812 = 891.
    const Bounds table[] = {
        { "Save", 0, { 999, 2, 41, 26 }, 0xff8b0000, 0xffffffff },
        { "Load", 0, { 1043, 2, 41, 26 }, 0xff008000, 0xffffffff },
        { "Setup", 0, { 1089, 2, 55, 26 }, 0xff2f5779, 0xffffffff },
        { "Lock", 0, { 1147, 2, 37, 26 }, 0xffdaa520, 0xff000000 },
        { "Rack", 0, { 79, 2, 105, 26 }, 0xff2f3844, 0xffd8d9db },
        { "Rack", 7, { 79 + 116 * 7, 2, 105, 26 }, 0xff2f3844, 0xffd8d9db },
    };

    for (const auto& row : table)
    {
        SCOPED_TRACE (juce::String (row.name) + " " + juce::String ((int) row.index));
        auto& b = button (row.name, row.index);
        EXPECT_EQ (b.getBounds(), row.bounds);
        EXPECT_EQ (b.findColour (juce::TextButton::buttonColourId), juce::Colour (row.colour));
        EXPECT_EQ (b.findColour (juce::TextButton::textColourOffId), juce::Colour (row.text));
        EXPECT_EQ (b.getButtonText(), row.name);
    }

    // All eight Rack buttons exist from the start, and all of them are hidden while no rack is
    // assigned.
    EXPECT_EQ (findAllChildren<juce::TextButton> (*panel, "Rack").size(), 8u);
    for (auto* rackButton : findAllChildren<juce::TextButton> (*panel, "Rack"))
        EXPECT_FALSE (rackButton->isVisible());
}

TEST_F (SetupPanelTest, FieldsAndStoreLabelAreBuiltAsTheBottomStrip)
{
    for (int c = 0; c < channelCount; ++c)
    {
        SCOPED_TRACE (c);
        auto& name = nameField (c);
        auto& notes = notesField (c);
        // Columns are 116 pixels apart from x = 74, so channel 2 is at 74 + 232 = 306. The notes
        // field sits below the name field.
        EXPECT_EQ (name.getBounds(), juce::Rectangle<int> (74 + 116 * c, 253, 115, 27));
        EXPECT_EQ (notes.getBounds(), juce::Rectangle<int> (74 + 116 * c, 285, 115, 50));
        EXPECT_EQ (name.getFont().getHeight(), 17.0f);
        EXPECT_EQ (notes.getFont().getHeight(), 16.0f);
        EXPECT_EQ (name.getJustificationType(), juce::Justification (juce::Justification::centred));
        EXPECT_EQ (notes.getJustificationType(), juce::Justification (juce::Justification::topLeft));
        for (auto* field : { &name, &notes })
        {
            EXPECT_TRUE (field->isEditableOnSingleClick());
            EXPECT_TRUE (field->isEditableOnDoubleClick());
            // Losing focus keeps what was typed instead of throwing it away. The test with the
            // panel closing mid-edit depends on this.
            EXPECT_FALSE (field->doesLossOfFocusDiscardChanges());
            EXPECT_EQ (field->findColour (juce::Label::textColourId), juce::Colour (0xffd3d3d3));
            EXPECT_EQ (field->findColour (juce::Label::outlineColourId), juce::Colour (0xff555555));
            EXPECT_EQ (field->getText(), "");
        }
    }

    auto& storeLabel = *findChild<juce::Label> (*panel, "  ");
    EXPECT_EQ (storeLabel.getBounds(), juce::Rectangle<int> (1013, 259, 159, 45));
    EXPECT_EQ (storeLabel.getText(), " ");
    EXPECT_EQ (storeLabel.findColour (juce::Label::textColourId), juce::Colour (0xfff0f8ff));
    EXPECT_EQ (panel->getChildren().getFirst(), &storeLabel);   // behind its siblings
}

TEST_F (SetupPanelTest, RackButtonsFollowTheAssignedRacksAndSelectOnMouseDown)
{
    assignThreeRacks();
    ASSERT_TRUE (runLoopUntil ([&] { return button ("Rack", 2).isVisible(); }));

    for (size_t n = 0; n < 8; ++n)
        EXPECT_EQ (button ("Rack", n).isVisible(), n < 3) << n;

    // Button n shows the device of entryOfButton[n]; the selected rack's button is highlighted.
    EXPECT_EQ (button ("Rack", 0).getButtonText(), "Rack 3x");
    EXPECT_EQ (button ("Rack", 1).getButtonText(), "Rack 12");
    EXPECT_EQ (button ("Rack", 2).getButtonText(), "Studio");
    // Selected rack 0 is on button 1, so button 1 has the highlight colour and button 0 the normal
    // one.
    EXPECT_EQ (button ("Rack", 1).findColour (juce::TextButton::buttonColourId), juce::Colour (0xff2f5779));
    EXPECT_EQ (button ("Rack", 0).findColour (juce::TextButton::buttonColourId), juce::Colour (0xff2f3844));

    auto& first = button ("Rack", 0);
    pressMouse (first);   // acts on the press, before any release
    // Button 0 shows entry 1, so pressing it selects rack 1.
    EXPECT_EQ (model.selectedRack(), 1);
    // Selection is set back to 0, so a second selection on release would show up as 1 again.
    model.user().selectRack (0);
    releaseMouse (first);   // the release does not act again
    runLoopFor (50ms);
    EXPECT_EQ (model.selectedRack(), 0);
    // Selecting rack 1 from the model moves the highlight to button 0, which shows that rack.
    model.user().selectRack (1);

    EXPECT_TRUE (runLoopUntil ([&] {
        return first.findColour (juce::TextButton::buttonColourId) == juce::Colour (0xff2f5779);
    }));
    EXPECT_EQ (button ("Rack", 1).findColour (juce::TextButton::buttonColourId), juce::Colour (0xff2f3844));

    // After a pass that assigned nothing the buttons hide again.
    model.user().setRackCount (0);
    // -1 marks a button as having no entry.
    for (int n = 0; n < rackIndexCount; ++n)
        model.user().setButtonEntry (n, -1);
    EXPECT_TRUE (runLoopUntil ([&] { return ! button ("Rack", 0).isVisible(); }));
}

// Each rack button's lamp shows its rack's link, in a colour of its own per state.
TEST_F (SetupPanelTest, RackButtonLampsShowEachRacksLink)
{
    assignThreeRacks();
    ASSERT_TRUE (runLoopUntil ([&] { return button ("Rack", 2).isVisible(); }));

    struct Case { LinkState link; const char* tooltip; };
    const Case cases[] = {
        { LinkState::connecting, "Connecting" },
        { LinkState::connected, "Connected" },
        { LinkState::notReachable, "Not reachable" },
    };

    std::vector<juce::Colour> centres;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tooltip);

        // Button 1 shows slot 0.
        model.worker (0).setLinkState (c.link);
        // Slot 0 is on button 1, so its state shows on lamp 1. The lamp's level is the LinkState's
        // integer value.
        ASSERT_TRUE (runLoopUntil ([&] { return panel->getLinkLamp (1).getLevel() == (int) c.link; }));
        EXPECT_EQ (button ("Rack", 1).getTooltip(), c.tooltip);
        // Lamp 0 shows slot 1, whose link is never changed here, so it stays at none.
        EXPECT_EQ (panel->getLinkLamp (0).getLevel(), (int) LinkState::none);

        auto& lamp = panel->getLinkLamp (1);
        EXPECT_TRUE (button ("Rack", 1).isParentOf (&lamp));
        // Samples the pixel at (5, 5) of the lamp's own snapshot. Alpha above 200 means a lamp is
        // drawn there, and the three states must give three different colours.
        const auto picture = lamp.createComponentSnapshot (lamp.getLocalBounds());
        const auto centre = picture.getPixelAt (5, 5);
        EXPECT_GT (centre.getAlpha(), 200);
        centres.push_back (centre);
    }

    EXPECT_NE (centres[0], centres[1]);
    EXPECT_NE (centres[1], centres[2]);
    EXPECT_NE (centres[0], centres[2]);

    // A rack with nothing assigned shows no lamp at all.
    const auto empty = panel->getLinkLamp (0).createComponentSnapshot (panel->getLinkLamp (0).getLocalBounds());
    EXPECT_EQ (empty.getPixelAt (5, 5).getAlpha(), 0);
}

TEST_F (SetupPanelTest, NameAndNotesTextIsValidated)
{
    struct Case
    {
        std::string text;
        bool accepted;
    };

    // Each text is typed into channel 3's name field and then its notes field, on rack 2.
    // FieldText::longestBytes bytes pass and one more fails. "Rack " with a capital R followed by
    // 0, 3 or 7 is refused, while "Rack 8", lower case and "Rack3" pass. Commas, colons, "<#",
    // line breaks and a multi-byte UTF-8 character are refused.
    const Case cases[] = {
        { "Kick In", true },
        { std::string (FieldText::longestBytes, 'x'), true },   // what the files keep, and no more
        { std::string (FieldText::longestBytes + 1, 'x'), false },
        { "", true },
        { "abcXYZ 0189 -_/.*()", true },
        { "Rack 8 mic", true },
        { "rack 3 mic", true },
        { "Rack 3 mic", false },
        { "Rack 0", false },
        { "Rack 7", false },
        { "Rack3", true },
        { "a,b", false },
        { "a:b", false },
        { "<#Rack", false },
        { "line\nbreak", false },
        { "Caf\xc3\xa9", false },
    };

    assignThreeRacks();
    selectRack (2);

    for (const auto& c : cases)
    {
        for (const bool notes : { false, true })
        {
            // Builds the text from its UTF-8 bytes with an explicit length.
            const auto text = juce::String::fromUTF8 (c.text.data(), (int) c.text.size());
            SCOPED_TRACE ((notes ? "notes: " : "name: ") + text.quoted());
            presenter.messageBoxes.clear();
            auto& field = notes ? notesField (3) : nameField (3);
            // stored refers to the model's own text, so it can be preset and then checked
            // directly.
            auto& stored = notes ? model.user().texts (2).channelNotes[3] : model.user().texts (2).channelLabel[3];
            stored = "Before";
            // The model and the field both start at "Before". dontSendNotification keeps this from
            // counting as an edit, so a refusal shows as both staying at "Before".
            field.setText ("Before", juce::dontSendNotification);

            typeIntoLabel (field, text);

            if (c.accepted)
            {
                EXPECT_EQ (stored, text);
                EXPECT_EQ (field.getText(), text);
                EXPECT_TRUE (presenter.messageBoxes.empty());
            }
            else
            {
                EXPECT_EQ (stored, "Before");
                EXPECT_EQ (field.getText(), "Before");   // put back
                ASSERT_EQ (presenter.messageBoxes.size(), 1u);
                EXPECT_EQ (presenter.messageBoxes[0].title, "Invalid Characters/Text");
                EXPECT_EQ (presenter.messageBoxes[0].message,
                           "Label/Notes cannot contain reserved characters/text. Please only use alpha-numeric "
                           "characters and (space)  (dash) - (underscore) _ (slash) / (period) . (asterix) * "
                           "(brackets) ( )");
            }

            // Labels and notes are never sent to a rack.
            for (int k = 0; k < flagSlotCount; ++k)
                EXPECT_EQ (model.changeFlag (2, k), 0);
        }
    }
}

TEST_F (SetupPanelTest, TextsSetElsewhereAreShownExceptInAFieldBeingEdited)
{
    assignThreeRacks();
    selectRack (2);

    // An automation client sets texts of the selected rack; one field is open in its editor.
    nameField (4).showEditor();
    // The field must really be open in its editor before the outside changes arrive.
    ASSERT_TRUE (nameField (4).isBeingEdited());
    model.user().setChannelLabel (2, 3, "Overhead");
    model.user().setChannelLabel (2, 4, "From a tool");
    model.user().setChannelNotes (2, 5, "Spare mic");

    EXPECT_TRUE (runLoopUntil ([&] { return nameField (3).getText() == "Overhead" && notesField (5).getText() == "Spare mic"; }));
    // The field open in its editor keeps its own text, so an outside change cannot overwrite what
    // is being typed.
    EXPECT_NE (nameField (4).getText(), "From a tool");

    // Another rack's texts are not shown until it is selected, and then in every field.
    model.user().setChannelLabel (0, 3, "Bass DI");
    // hideEditor (true) throws away the editor's text, so later refreshes may fill field 4.
    nameField (4).hideEditor (true);
    model.user().selectRack (0);
    EXPECT_TRUE (runLoopUntil ([&] { return nameField (3).getText() == "Bass DI"; }));
    model.user().selectRack (2);
    // Selecting rack 2 again fills field 4 with the text it missed while its editor was open.
    EXPECT_TRUE (runLoopUntil ([&] { return nameField (4).getText() == "From a tool"; }));
}

// The window closes while texts are still being typed: accepted ones are kept as leaving the field
// would keep them, refused ones are dropped without a message (there is no window left to show it).
TEST_F (SetupPanelTest, TextsStillBeingTypedWhenThePanelCloses)
{
    assignThreeRacks();
    selectRack (2);
    const auto notesBefore = model.rack (2).channelNotes[2];

    // Each field gets its editor opened and text put in without committing. "Half Typed" passes
    // the rules; "a,b" fails them because of its comma.
    for (auto [field, text] : { std::pair { &nameField (1), "Half Typed" }, std::pair { &notesField (2), "a,b" } })
    {
        field->showEditor();
        ASSERT_NE (field->getCurrentTextEditor(), nullptr);
        field->getCurrentTextEditor()->setText (text, false);
    }

    // Destroying the panel handles both open editors.
    panel.reset();

    EXPECT_EQ (model.rack (2).channelLabel[1], "Half Typed");
    // The refused notes leave the model's notes as they were.
    EXPECT_EQ (model.rack (2).channelNotes[2], notesBefore);
    EXPECT_TRUE (presenter.messageBoxes.empty());
}

TEST_F (SetupPanelTest, EditsWithoutASelectedRackAreNeitherStoredNorRevertedUntilTheNextSelection)
{
    // Waits until the fields are enabled after the first refresh, with no rack selected.
    ASSERT_TRUE (runLoopUntil ([&] { return nameField (0).isEnabled(); }));
    // With no rack selected, a text refused elsewhere stays in the field, shows no box, and is
    // stored in no rack.
    typeIntoLabel (nameField (0), "Rack 1 bad");
    EXPECT_EQ (nameField (0).getText(), "Rack 1 bad");
    EXPECT_TRUE (presenter.messageBoxes.empty());
    for (int r = 0; r < rackIndexCount; ++r)
        EXPECT_NE (model.rack (r).channelLabel[0], "Rack 1 bad");

    model.user().texts (1).channelLabel[0] = "Snare";
    selectRack (1);
    // Selecting rack 1 replaces the unstored text with the rack's own label; the notes show
    // "Notes/Comments".
    EXPECT_EQ (nameField (0).getText(), "Snare");
    EXPECT_EQ (notesField (0).getText(), "Notes/Comments");

    selectRack (noRack);
    // With no rack selected, the field goes back to empty.
    EXPECT_EQ (nameField (0).getText(), "");
}

TEST_F (SetupPanelTest, LockTogglesTheSelectedRackOrOnlyTheSpareRecord)
{
    auto& lock = button ("Lock");

    // With no rack selected, the lock goes to the spare noRack record and flags it rack-wide
    // there. No slot's lock or flags change.
    lock.triggerClick();
    ASSERT_TRUE (runLoopUntil ([&] { return model.rack (noRack).values[Param::unitLock] == 1; }));
    EXPECT_EQ (model.changeFlag (noRack, rackWideFlag), 1);
    for (int s = 0; s < rackSlotCount; ++s)
    {
        EXPECT_EQ (model.rack (s).values[Param::unitLock], 0);
        for (int k = 0; k < flagSlotCount; ++k)
            EXPECT_EQ (model.changeFlag (s, k), 0);
    }

    model.user().selectRack (2);
    lock.triggerClick();
    ASSERT_TRUE (runLoopUntil ([&] { return model.rack (2).values[Param::unitLock] == 1; }));
    EXPECT_EQ (model.changeFlag (2, rackWideFlag), 1);

    // The pending changes are sent first, so the flag seen after the unlock comes from that second
    // click.
    ModelSteps::sendPendingChanges (model, 2);
    lock.triggerClick();
    ASSERT_TRUE (runLoopUntil ([&] { return model.rack (2).values[Param::unitLock] == 0; }));
    EXPECT_EQ (model.changeFlag (2, rackWideFlag), 1);
}

TEST_F (SetupPanelTest, SetupOpensTheNetworkPanelInADialogThatDoesNotOwnIt)
{
    // Two clicks give two launches with the same network panel as content. The content is not
    // owned, so the panel outlives every dialog.
    for (int i = 0; i < 2; ++i)
        button ("Setup").triggerClick();
    ASSERT_TRUE (runLoopUntil ([&] { return presenter.launched.size() == 2; }));

    for (const auto& dialog : presenter.launched)
    {
        EXPECT_EQ (dialog.title, "Setup");
        EXPECT_EQ (dialog.content, &panel->getNetworkPanel());
        EXPECT_FALSE (dialog.contentOwned);
        EXPECT_EQ (dialog.background, juce::Colours::black);
        EXPECT_EQ (dialog.centredOn, &owner);
        EXPECT_TRUE (dialog.escapeCloses);
        EXPECT_FALSE (dialog.nativeTitleBar);
        EXPECT_FALSE (dialog.resizable);
    }
}

TEST_F (SetupPanelTest, EverySlotIsAskedForItsStateEverySecond)
{
    // Waits until every slot has a non-zero poll count. The spare noRack record is never polled.
    EXPECT_TRUE (runLoopUntil ([&] {
        for (int s = 0; s < rackSlotCount; ++s)
            if (model.pollRequested (s) == 0)
                return false;
        return true;
    }));
    EXPECT_EQ (model.pollRequested (noRack), 0);
}

TEST_F (SetupPanelTest, RacksConnectingWithinTwoSecondsArePushedTogether)
{
    // Slot 3 connects 300 ms after slot 0, inside the two-second window, so both get one rack-wide
    // push. Both justConnected marks are cleared, and no other slot is pushed.
    model.worker (0).markNewConnection();
    runLoopFor (300ms);
    model.worker (3).markNewConnection();

    ASSERT_TRUE (runLoopUntil ([&] { return model.rackWidePushRequested (0); }));
    EXPECT_TRUE (model.rackWidePushRequested (3));
    EXPECT_FALSE (model.justConnected (0));
    EXPECT_FALSE (model.justConnected (3));
    for (int s : { 1, 2, 4, 5, 6, 7 })
        EXPECT_EQ (model.rackWidePushRequested (s), 0);
}

namespace
{
    std::unique_ptr<juce::PropertiesFile> settingsFile()
    {
        // Each call makes a new PropertiesFile, which reads what is on disk at that moment.
        return std::make_unique<juce::PropertiesFile> (Settings::optionsFor (Platform::dataFolder()));
    }
}

TEST_F (SetupPanelTest, SettingsAreReadAtConstructionAndWrittenAtDestruction)
{
    // The panel and then the session are destroyed, and the folder emptied, so the file written
    // next is the only settings the new session finds.
    panel.reset();
    session.reset();
    emptyDataFolder();
    {
        auto file = settingsFile();
        file->setValue ("Mac2", "00:1b:2c:0a:ff:07");
        file->setValue ("Lock3", "1");
        // "x" is neither 0 nor 1, so slot 4's lock must read back as 0.
        file->setValue ("Lock4", "x");
        ASSERT_TRUE (file->save());
    }

    session = std::make_unique<RackSession> (placesWithoutRacks());
    auto& fresh = session->model();
    panel = std::make_unique<SetupPanel> (&owner, *session);
    // A MAC found in the file is remembered for its slot; slot 0 has none, so it reads empty.
    EXPECT_EQ (fresh.savedMacAddress (2), "00:1b:2c:0a:ff:07");
    EXPECT_EQ (fresh.savedMacAddress (0), "");
    EXPECT_EQ (fresh.rack (3).values[Param::unitLock], 1);
    EXPECT_EQ (fresh.rack (4).values[Param::unitLock], 0);   // a lock is 0 or 1
    EXPECT_EQ (fresh.changeFlag (3, rackWideFlag), 0);   // the lock goes out with the push after connecting

    // At the end: the assigned slot's MAC, the remembered rack that was not there in this run, "not
    // present" for the others, every lock.
    fresh.user().setDiscoveryIndex (1, 0);
    fresh.user().texts (1).macAddress = "00:11:22:33:44:55";
    fresh.user().toggleLock (1);
    fresh.user().texts (5).macAddress = "00:11:22:33:44:66";   // a slot no longer assigned
    fresh.user().toggleLock (3);
    // Destroying the panel and then the session writes the file that is read back below.
    panel.reset();
    session.reset();

    auto file = settingsFile();
    EXPECT_EQ (file->getValue ("Mac1"), "00:11:22:33:44:55");
    EXPECT_EQ (file->getValue ("Lock1"), "1");
    // Slot 3 was locked from the file and toggled once, so it is saved as 0.
    EXPECT_EQ (file->getValue ("Lock3"), "0");
    EXPECT_EQ (file->getValue ("Mac2"), "00:1b:2c:0a:ff:07");
    for (int n : { 0, 3, 4, 5, 6, 7 })
        EXPECT_EQ (file->getValue ("Mac" + juce::String (n)), "not present") << n;
}

TEST_F (SetupPanelTest, SaveWritesTheStoreThroughTheFileChooserAndNamesIt)
{
    TemporaryFolder documents;
    const auto target = documents.folder.getChildFile ("Friday Show.bin");
    model.user().texts (0).macAddress = "00:11:22:33:44:55";

    // Cancelled: nothing happens.
    button ("Save").triggerClick();
    // chosenFile is empty, so the chooser gives no file and the store label stays blank.
    ASSERT_TRUE (runLoopUntil ([&] { return presenter.fileRequests.size() == 1; }));
    EXPECT_EQ (presenter.fileRequests[0].title, "Select or create a store file");
    EXPECT_EQ (presenter.fileRequests[0].patterns, "*.bin");
    EXPECT_TRUE (presenter.fileRequests[0].forSaving);
    EXPECT_EQ (presenter.fileRequests[0].startAt, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    EXPECT_EQ (storeLabel().getText(), " ");

    presenter.chosenFile = target;
    button ("Save").triggerClick();
    ASSERT_TRUE (runLoopUntil ([&] { return presenter.fileRequests.size() == 2; }));
    // The label names the file without its extension.
    EXPECT_EQ (storeLabel().getText(), "Last Loaded Store:\nFriday Show");
    // The file begins with the format header and rack 0's MAC line, with CRLF line endings.
    EXPECT_TRUE (target.loadFileAsString().startsWith ("ZAR store format 1.1 \r\n\r\nRack 0 Mac Address 00:11:22:33:44:55\r\n"));

    // The next save starts at the stored file.
    button ("Save").triggerClick();
    ASSERT_TRUE (runLoopUntil ([&] { return presenter.fileRequests.size() == 3; }));
    // After a save, the chooser opens at the saved file.
    EXPECT_EQ (presenter.fileRequests[2].startAt, target);
}

TEST_F (SetupPanelTest, AFailedSaveIsReportedNotNamed)
{
    TemporaryFolder documents;
    // The parent folder does not exist, so the write fails.
    presenter.chosenFile = documents.folder.getChildFile ("missing folder").getChildFile ("Show.bin");

    button ("Save").triggerClick();
    ASSERT_TRUE (runLoopUntil ([&] { return presenter.fileRequests.size() == 1; }));
    // A failed save names no file in the label, and no file is created.
    EXPECT_EQ (storeLabel().getText(), "Last Loaded Store:\nNone (File Not Saved)");
    EXPECT_FALSE (presenter.chosenFile.exists());

    // Blanked after 2.5 s; the next save starts in the documents folder again.
    EXPECT_TRUE (runLoopUntil ([&] { return storeLabel().getText() == " "; }));
    presenter.chosenFile = juce::File();
    button ("Save").triggerClick();
    ASSERT_TRUE (runLoopUntil ([&] { return presenter.fileRequests.size() == 2; }));
    // After a failure, the next chooser starts in the documents folder again, not at the failed
    // path.
    EXPECT_EQ (presenter.fileRequests[1].startAt, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
}

TEST_F (SetupPanelTest, LoadAppliesTheStoreAndShowsTheSelectedRacksTexts)
{
    TemporaryFolder documents;
    const auto store = documents.folder.getChildFile ("Matinee.bin");
    {
        // The store puts its rack data on slot 4 with the same MAC given to slot 1 below. The load
        // is expected to apply it to rack 1, the selected rack.
        RackModel saved;
        saved.user().texts (4).macAddress = "00:11:22:33:44:55";
        saved.user().texts (4).channelLabel[2] = "Kick In";
        saved.user().texts (4).channelNotes[2] = "Beta 91";
        // The store holds the raw value 42; the preview shows it in dB.
        saved.reports (4).applyReported (Param::micGain + 2, 42);
        ASSERT_TRUE (StoreFile::write (saved, store));
    }

    model.user().texts (1).macAddress = "00:11:22:33:44:55";
    model.user().selectRack (1);
    // Waits until the default "Channel 3" shows, so the preview's old name is known.
    ASSERT_TRUE (runLoopUntil ([&] { return nameField (2).getText() == "Channel 3"; }));
    // After this first pass, the timer's next pass writes the loaded labels.
    takeFirstLabelFilesPass();

    presenter.chosenFile = store;
    juce::String previewed;
    // The preview is answered with 1, which is Load.
    presenter.answerDialog = [&] (juce::Component& content)
    {
        previewed = dynamic_cast<StorePreviewDialog&> (content).changes.getText();
        return 1;   // Load
    };
    button ("Load").triggerClick();
    ASSERT_TRUE (runLoopUntil ([&] { return presenter.fileRequests.size() == 1; }));
    // The one preview dialog is recorded in ran.
    ASSERT_EQ (presenter.ran.size(), 1u);
    EXPECT_EQ (presenter.ran[0].title, "Load Store: what changes");
    EXPECT_TRUE (previewed.contains ("  ch3 mic gain: 20 dB -> 62 dB\n")) << previewed;
    EXPECT_TRUE (previewed.contains ("  ch3 name: \"Channel 3\" -> \"Kick In\"\n")) << previewed;
    EXPECT_EQ (presenter.fileRequests[0].title, "Select a store to load");
    EXPECT_EQ (presenter.fileRequests[0].patterns, "*.bin");
    EXPECT_FALSE (presenter.fileRequests[0].forSaving);
    EXPECT_EQ (presenter.fileRequests[0].startAt, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));

    EXPECT_EQ (storeLabel().getText(), "Last Loaded Store:\nMatinee");
    EXPECT_EQ (model.rack (1).channelLabel[2], "Kick In");
    EXPECT_EQ (nameField (2).getText(), "Kick In");
    EXPECT_EQ (notesField (2).getText(), "Beta 91");
    EXPECT_EQ (model.rack (1).values[Param::micGain + 2], 42);
    // A change flag is set for rack 1 at index 2 after the load.
    EXPECT_EQ (model.changeFlag (1, 2), 1);
    EXPECT_TRUE (presenter.messageBoxes.empty());

    // The changed labels reach the rack's label file within about a second.
    const auto labelFile = RackLabelFile (Platform::dataFolder()).fileFor ("00:11:22:33:44:55");
    // L2 and N2 are channel index 2's label and notes in the rack's label file.
    ASSERT_TRUE (runLoopUntil ([&] { return labelFile.loadFileAsString().contains ("L2=Kick In\r\nN2=Beta 91\r\n"); }));
}

// The preview highlights phantom power turning on and the store's racks that are not connected; Cancel
// leaves every value and text as it was.
TEST_F (SetupPanelTest, ThePreviewWarnsAndCancelLoadsNothing)
{
    TemporaryFolder documents;
    const auto store = documents.folder.getChildFile ("Ribbon.bin");
    {
        RackModel saved;
        saved.user().texts (0).macAddress = "00:11:22:33:44:55";
        saved.user().texts (1).macAddress = "00:11:22:33:44:99";
        saved.user().texts (0).channelLabel[4] = "Ribbon";
        saved.reports (0).applyReported (Param::phantom + 4, 1);
        ASSERT_TRUE (StoreFile::write (saved, store));
    }

    // Slot 2 shares a MAC with the store's rack 0. The store's rack 1 MAC matches no slot.
    model.user().texts (2).macAddress = "00:11:22:33:44:55";
    model.user().selectRack (2);
    // The first label-file pass runs here, as in the Load test, so only the loaded texts would be
    // written next.
    takeFirstLabelFilesPass();

    presenter.chosenFile = store;
    std::vector<std::pair<juce::String, juce::Colour>> highlighted;
    juce::String summary;
    presenter.answerDialog = [&] (juce::Component& content)
    {
        auto& preview = dynamic_cast<StorePreviewDialog&> (content);
        summary = preview.summary.getText();

        // Keeps only the lines marked phantom-on or not-connected, each with the colour the dialog
        // gives its mark.
        for (const auto& line : preview.lines)
            if (line.mark == StoreDiff::Mark::phantomOn || line.mark == StoreDiff::Mark::notConnected)
                highlighted.emplace_back (line.text, StorePreviewDialog::colourOf (line.mark));

        return 0;   // Cancel
    };
    button ("Load").triggerClick();
    ASSERT_TRUE (runLoopUntil ([&] { return presenter.ran.size() == 1; }));

    EXPECT_TRUE (summary.contains ("Phantom power (48 V) turns ON")) << summary;
    EXPECT_TRUE (summary.contains ("not connected")) << summary;
    ASSERT_EQ (highlighted.size(), 3u);   // the slot's own rack has no link yet, the phantom line, the absent rack
    EXPECT_TRUE (highlighted[1].first.contains ("ch5 phantom: off -> on")) << highlighted[1].first;
    EXPECT_EQ (highlighted[1].second, StorePreviewDialog::colourOf (StoreDiff::Mark::phantomOn));
    EXPECT_TRUE (highlighted[2].first.contains ("00:11:22:33:44:99")) << highlighted[2].first;

    // After Cancel, phantom stays 0, the label keeps its default, the flag stays noChange and the
    // store label does not name the file.
    EXPECT_EQ (model.rack (2).values[Param::phantom + 4], 0);
    EXPECT_EQ (model.rack (2).channelLabel[4], "Channel 5");
    EXPECT_EQ (model.changeFlag (2, 4), noChange);
    EXPECT_NE (storeLabel().getText(), "Last Loaded Store:\nRibbon");
}

TEST_F (SetupPanelTest, AFailedLoadIsReportedForTwoAndAHalfSeconds)
{
    TemporaryFolder documents;
    presenter.chosenFile = documents.folder.getChildFile ("not a store.bin");
    // A text file that is not a store, so the load fails.
    ASSERT_TRUE (presenter.chosenFile.replaceWithText ("hello"));

    button ("Load").triggerClick();
    ASSERT_TRUE (runLoopUntil ([&] { return storeLabel().getText() == "Last Loaded Store:\nNone (File Not Loaded)"; }));
    // It goes back to blank once the 2.5 seconds in the test name have passed.
    EXPECT_TRUE (runLoopUntil ([&] { return storeLabel().getText() == " "; }));
}

TEST_F (SetupPanelTest, ARacksLabelFileIsLoadedWhenItsMacAddressFirstShowsUp)
{
    {
        RackModel earlier;
        earlier.user().texts (0).macAddress = "00:11:22:33:44:77";
        earlier.user().texts (0).channelLabel[5] = "Overhead L";
        // A label file for this MAC is saved before the session ever sees that MAC.
        ASSERT_TRUE (RackLabelFile (Platform::dataFolder()).saveRackFile (earlier, 0));
    }

    model.user().selectRack (6);
    ASSERT_TRUE (runLoopUntil ([&] { return nameField (5).getText() == "Channel 6"; }));
    // Giving slot 6 the MAC loads the saved file into rack 6, which is selected and shows its
    // texts.
    model.user().texts (6).macAddress = "00:11:22:33:44:77";

    ASSERT_TRUE (runLoopUntil ([&] { return nameField (5).getText() == "Overhead L"; }));
    EXPECT_EQ (model.rack (6).channelLabel[5], "Overhead L");
}

// Keyboard focus needs a real window: run by the ui_on_display test under Xvfb, skipped elsewhere.
TEST (SetupPanelOnDisplay, TabStopsAtTheEndsOfTheFieldRow)
{
    if (juce::SystemStats::getEnvironmentVariable ("TARN_REAL_DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a real display (ctest -R ui_on_display)";

    emptyDataFolder();
    RecordingPresenter presenter;
    RackSession session (placesWithoutRacks());
    juce::Component window;
    SetupPanel panel (&window, session);
    panel.setBounds (0, 0, 1185, 337);
    window.setSize (1185, 337);
    window.addAndMakeVisible (panel);
    // A real top-level window with focus, because the keys go through its peer's handleKeyPress.
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    window.toFront (true);
    ASSERT_TRUE (runLoopUntil ([&] { return window.getPeer()->isFocused(); }));
    ASSERT_TRUE (runLoopUntil ([&] {   // the network panel's first refresh resets the selection
        return findChild<juce::TextButton> (panel.getNetworkPanel(), "Rescan")->getButtonText() == "Scan Network";
    }));
    // Selects rack 0 after the network panel's first refresh, which reset the selection.
    session.edits().selectRack (0);
    runLoopFor (200ms);   // lets the selection's refresh come before the keys

    struct Case
    {
        const char* field;
        juce::KeyPress key;
        bool staysInField;
    };
    const juce::KeyPress tab (juce::KeyPress::tabKey);
    const juce::KeyPress shiftTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    // Tab from the last notes field and Shift-Tab from the first name field leave the focus where
    // it is. Tab in the middle of the row, Shift-Tab at the last notes field and Tab at the first
    // name field all move it away.
    const Case cases[] = {
        { "channelNotes 7", tab, true },
        { "channelName 0", shiftTab, true },
        { "channelName 3", tab, false },
        { "channelNotes 7", shiftTab, false },
        { "channelName 0", tab, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.field) + " " + c.key.getTextDescription());
        auto& field = *findChild<juce::Label> (panel, c.field);
        field.showEditor();
        // Focus may reach the editor late, so the wait grabs it again until the editor holds it.
        ASSERT_TRUE (runLoopUntil ([&] {
            auto* editor = field.getCurrentTextEditor();
            if (editor != nullptr && ! editor->hasKeyboardFocus (false))
                editor->grabKeyboardFocus();
            return editor != nullptr && editor->hasKeyboardFocus (false);
        }));

        // Sends the key through the peer so it takes the full path a real key press would.
        window.getPeer()->handleKeyPress (c.key);
        const auto focusedName = [] {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            return focused != nullptr ? focused->getName() : juce::String ("nothing");
        };

        if (c.staysInField)
            runLoopFor (50ms);   // nothing moves it
        else
            runLoopUntil ([&] { return focusedName() != c.field; });

        EXPECT_EQ (focusedName() == c.field, c.staysInField) << "focus on " << focusedName();
        // Discards the editor's text so each case starts from a closed field.
        field.hideEditor (true);
    }
}

TEST (SetupPanelOnDisplay, TheSetupDialogReturnsAtOnceAndLeavesThePanelAlive)
{
    if (juce::SystemStats::getEnvironmentVariable ("TARN_REAL_DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a real display (ctest -R ui_on_display)";

    emptyDataFolder();
    RackSession session (placesWithoutRacks());
    juce::Component owner;
    auto panel = std::make_unique<SetupPanel> (&owner, session);
    auto& options = panel->getNetworkPanel();
    ASSERT_TRUE (runLoopUntil ([&] { return findChild<juce::TextButton> (options, "Rescan")->getButtonText() == "Scan Network"; }));

    // Clicks Setup and finds the dialog as the network panel's top-level component. The
    // SafePointer lets the test see the dialog being deleted.
    auto openDialog = [&]
    {
        findChild<juce::TextButton> (*panel, "Setup")->triggerClick();
        EXPECT_TRUE (runLoopUntil ([&] { return options.getParentComponent() != nullptr; }));
        auto* dialog = dynamic_cast<juce::DialogWindow*> (options.getTopLevelComponent());
        EXPECT_NE (dialog, nullptr);
        return juce::Component::SafePointer<juce::DialogWindow> (dialog);
    };

    // Modal, and the click returned at once (this test goes on while it is open).
    auto dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Setup");
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_FALSE (dialog->isUsingNativeTitleBar());
    EXPECT_FALSE (dialog->isResizable());

    // Exit closes the dialog; the panel lives on for the next time.
    findChild<juce::TextButton> (options, "exit")->triggerClick();
    ASSERT_TRUE (runLoopUntil ([&] { return dialog == nullptr; }));
    // The closed dialog gives up the network panel without deleting it.
    EXPECT_EQ (options.getParentComponent(), nullptr);

    // Open again, and end the application with the dialog open: the dialog goes with the panel.
    dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    // With the dialog open, destroying the panel deletes the dialog at once, and the SafePointer
    // goes null right away.
    panel.reset();
    EXPECT_EQ (dialog, nullptr);
    // Lets any messages still queued run before the test ends.
    runLoopFor (50ms);
}

TEST_F (SetupPanelTest, TheScaleChosenInTheSetupDialogIsShownAtOnceAndRemembered)
{
    // The test process's windows go back to 100 % however the test ends.
    struct RestoreScale { ~RestoreScale() { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); } } restore;

    const auto chooser = [this] { return findChild<juce::ComboBox> (panel->getNetworkPanel(), "Scale"); };
    ASSERT_NE (chooser(), nullptr);
    EXPECT_EQ (chooser()->getText(), "Desktop");

    // sendNotificationSync handles the change before the next line, so the scale is already
    // applied.
    chooser()->setText ("150 %", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.5f);
    EXPECT_EQ (settingsFile()->getValue ("Scale"), "150") << "saved at once, not only at the end";

    // The next start shows the remembered choice.
    panel.reset();
    session.reset();
    session = std::make_unique<RackSession> (placesWithoutRacks());
    panel = std::make_unique<SetupPanel> (&owner, *session);
    // A new session and panel read the saved "150" and show it as "150 %".
    EXPECT_EQ (chooser()->getText(), "150 %");

    // Following the desktop again: its factor, 1 on this headless display.
    chooser()->setText ("Desktop", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
    // Following the desktop is saved as "auto".
    EXPECT_EQ (settingsFile()->getValue ("Scale"), "auto");
}
