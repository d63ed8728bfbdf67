#include "ui/SetupPanel.h"

#include "model/ControlRules.h"
#include "startup/WindowScale.h"
#include "ui/DialogPresenter.h"
#include "ui/StorePreviewDialog.h"
#include "ui/WindowScaling.h"
#include "ui/widgets/TextField.h"

namespace
{
    const char* const invalidTextTitle = "Invalid Characters/Text";
    const char* const invalidTextMessage =
        "Label/Notes cannot contain reserved characters/text. Please only use alpha-numeric characters and "
        "(space)  (dash) - (underscore) _ (slash) / (period) . (asterix) * (brackets) ( )";

    const juce::Colour rackButtonColour (0xff2f3844);
    const juce::Colour selectedRackButtonColour (0xff2f5779);
    const juce::Colour rackButtonTextColour (0xffd8d9db);

    juce::Font regularFont (float height)
    {
        return juce::Font (height, juce::Font::plain).withTypefaceStyle ("Regular");
    }

    void styleButton (juce::TextButton& button, juce::Colour colour, juce::Colour text)
    {
        button.setColour (juce::TextButton::buttonColourId, colour);
        button.setColour (juce::TextButton::textColourOffId, text);
    }

    std::unique_ptr<juce::Label> makeField (const juce::String& name, const juce::String& builtWith,
                                            juce::Rectangle<int> bounds, float fontHeight,
                                            juce::Justification justification)
    {
        auto field = std::make_unique<TextField> (name, builtWith);
        field->setFont (regularFont (fontHeight));
        field->setJustificationType (justification);
        field->setEditable (true, true, false);
        field->setColour (juce::Label::textColourId, juce::Colour (0xffd3d3d3));
        field->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
        field->setColour (juce::Label::outlineColourId, juce::Colour (0xff555555));
        field->setWantsKeyboardFocus (true);
        field->setBounds (bounds);
        field->setText ({}, juce::dontSendNotification);
        return field;
    }
}

SetupPanel::SetupPanel (juce::Component* ownerComponent, RackSession& rackSession)
    : owner (ownerComponent), session (rackSession), model (rackSession.model())
{

    struct TopButton
    {
        juce::TextButton& button;
        juce::Rectangle<int> bounds;
        juce::Colour colour, text;
    };

    for (auto& b : { TopButton { saveButton, { 999, 2, 41, 26 }, juce::Colour (0xff8b0000), juce::Colours::white },
                     TopButton { loadButton, { 1043, 2, 41, 26 }, juce::Colour (0xff008000), juce::Colours::white },
                     TopButton { setupButton, { 1089, 2, 55, 26 }, juce::Colour (0xff2f5779), juce::Colours::white },
                     TopButton { lockButton, { 1147, 2, 37, 26 }, juce::Colour (0xffdaa520), juce::Colours::black } })
    {
        addAndMakeVisible (b.button);
        b.button.setButtonText (b.button.getName());
        styleButton (b.button, b.colour, b.text);
        b.button.addListener (this);
        b.button.setBounds (b.bounds);
    }

    for (int n = 0; n < rackSlotCount; ++n)
    {
        auto& button = rackButtons[(size_t) n];
        button.setName ("Rack");
        button.setButtonText ("Rack");
        addChildComponent (button);
        button.setTriggeredOnMouseDown (true);
        styleButton (button, rackButtonColour, rackButtonTextColour);

        // The selected rack's button is on: screen readers say so. It looks as it does when off.
        button.setToggleable (true);
        button.setColour (juce::TextButton::buttonOnColourId, selectedRackButtonColour);
        button.setColour (juce::TextButton::textColourOnId, rackButtonTextColour);
        button.addListener (this);
        button.setBounds (79 + 116 * n, 2, 105, 26);
    }

    options = std::make_unique<NetworkPanel> (session);

    // The scale chosen in the Setup dialog is remembered at once and shown at once.
    options->getScaleChooser().setChoice (WindowScale::read (session.settings()));
    options->getScaleChooser().onChoice = [this] (WindowScale::Choice choice)
    {
        WindowScale::write (session.settings(), choice).logIfFailed ("the window scale could not be saved");
        WindowScaling::apply (choice);
    };

    addAndMakeVisible (storeLabel);
    storeLabel.setText (TRANS (" "), juce::dontSendNotification);
    storeLabel.setFont (regularFont (15.0f));
    storeLabel.setJustificationType (juce::Justification::centredLeft);
    storeLabel.setEditable (false, false, false);
    storeLabel.setColour (juce::Label::textColourId, juce::Colour (0xfff0f8ff));
    storeLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    storeLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    storeLabel.setBounds (1013, 259, 159, 45);
    storeLabel.toBack();

    for (int c = 0; c < channelCount; ++c)
    {
        nameFields[(size_t) c] = makeField ("channelName " + juce::String (c), "Channel " + juce::String (c + 1),
                                            { 74 + 116 * c, 253, 115, 27 }, 17.0f, juce::Justification::centred);
        notesFields[(size_t) c] = makeField ("channelNotes " + juce::String (c), "Notes/Comments",
                                             { 74 + 116 * c, 285, 115, 50 }, 16.0f, juce::Justification::topLeft);

        nameFields[(size_t) c]->setTitle ("channel " + juce::String (c + 1) + ", name");
        notesFields[(size_t) c]->setTitle ("channel " + juce::String (c + 1) + ", notes");

        for (auto* field : { nameFields[(size_t) c].get(), notesFields[(size_t) c].get() })
        {
            addAndMakeVisible (field);
            field->addListener (this);
        }
    }

    session.addListener (this);
    refresh();

    setSize (100, 100);
}

SetupPanel::~SetupPanel()
{
    stopTimer (storeLabelTimer);

    // A name or note still being typed when the window closes is kept, as leaving its field would
    // keep it; text the fields refuse is dropped, since no message can be shown any more. The editors
    // then go with their fields, without moving the focus or calling back.
    if (const int rack = model.selectedRack(); rack != noRack)
        for (int c = 0; c < channelCount; ++c)
            for (const bool isName : { true, false })
                if (const auto* editor = (isName ? nameFields : notesFields)[(size_t) c]->getCurrentTextEditor())
                    keepFieldText (rack, c, isName, editor->getText());

    session.removeListener (this);
    closeSetupDialog();
    options.reset();
}

//==============================================================================
void SetupPanel::buttonClicked (juce::Button* button)
{
    for (int n = 0; n < rackSlotCount; ++n)
        if (button == &rackButtons[(size_t) n])
            return selectRackOfButton (n);

    if (button == &setupButton)
        openSetupDialog();
    else if (button == &saveButton)
        saveStore();
    else if (button == &loadButton)
        loadStore();
    else if (button == &lockButton)
        toggleLock();
}

void SetupPanel::selectRackOfButton (int button)
{
    // A button without a slot behind it leaves the selection as it is.
    if (const int slot = model.slotOfButton (button); slot >= 0)
        session.edits().selectRack (slot);
}

void SetupPanel::toggleLock()
{
    // With no rack selected this changes the spare record, which no worker serves.
    session.edits().toggleLock (model.selectedRack());
}

void SetupPanel::openSetupDialog()
{
    juce::DialogWindow::LaunchOptions dialog;
    dialog.content.setNonOwned (options.get());
    dialog.dialogTitle = "Setup";
    dialog.dialogBackgroundColour = juce::Colours::black;
    dialog.componentToCentreAround = owner;
    dialog.escapeKeyTriggersCloseButton = true;
    dialog.useNativeTitleBar = false;
    dialog.resizable = false;
    DialogPresenter::current().launchDialog (dialog);
}

void SetupPanel::closeSetupDialog()
{
    // The dialog window does not own the panel: deleting the window ends its modal state and takes
    // the panel out of it, so the panel is never left behind in a dead window.
    std::unique_ptr<juce::Component> dialog (options->getParentComponent());
}

std::vector<juce::Component*> SetupPanel::topControlsInFocusOrder()
{
    std::vector<juce::Component*> controls;

    for (auto& button : rackButtons)
        controls.push_back (&button);

    for (auto* button : { &saveButton, &loadButton, &setupButton, &lockButton })
        controls.push_back (button);

    return controls;
}

std::vector<juce::Component*> SetupPanel::bottomControlsInFocusOrder()
{
    std::vector<juce::Component*> controls;

    for (int c = 0; c < channelCount; ++c)
    {
        controls.push_back (nameFields[(size_t) c].get());
        controls.push_back (notesFields[(size_t) c].get());
    }

    controls.push_back (&storeLabel);
    return controls;
}

//==============================================================================
void SetupPanel::labelTextChanged (juce::Label* field)
{
    // Edits made while no rack is selected stay in the field until the next selection overwrites them.
    const int rack = model.selectedRack();
    if (rack == noRack)
        return;

    for (int c = 0; c < channelCount; ++c)
    {
        const bool isName = field == nameFields[(size_t) c].get();

        if (! isName && field != notesFields[(size_t) c].get())
            continue;

        if (! keepFieldText (rack, c, isName, field->getText()))
        {
            DialogPresenter::current().showMessageBox (invalidTextTitle, invalidTextMessage);
            const auto& record = model.rack (rack);
            field->setText (isName ? record.channelLabel[c] : record.channelNotes[c], juce::dontSendNotification);
        }
        return;
    }
}

bool SetupPanel::keepFieldText (int rack, int channel, bool isName, const juce::String& text)
{
    if (! ControlRules::isAcceptedText (text))
        return false;

    if (isName)
        session.edits().setChannelLabel (rack, channel, text);
    else
        session.edits().setChannelNotes (rack, channel, text);

    return true;
}

bool SetupPanel::keyPressed (const juce::KeyPress& key)
{
    // While a field is being edited, Tab past the last field and Shift+Tab before the first one would
    // leave the row of fields: they do nothing. A field that has the focus without being edited lets
    // the keyboard go on through the window.
    const auto* focused = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    const auto* field = focused != nullptr ? focused->getParentComponent() : nullptr;

    if (key == juce::KeyPress (juce::KeyPress::tabKey) && field == notesFields.back().get())
        return true;

    if (key == juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)
        && field == nameFields.front().get())
        return true;

    return false;
}

//==============================================================================
void SetupPanel::timerCallback (int timerId)
{
    if (timerId == storeLabelTimer)
    {
        storeLabel.setText (" ", juce::dontSendNotification);
        stopTimer (storeLabelTimer);
    }
}

void SetupPanel::rackStateChanged()
{
    refresh();
}

void SetupPanel::discoveryChanged()
{
    refresh();
}

void SetupPanel::refresh()
{
    const int rackCount = model.rackCount();
    const int selected = model.selectedRack();

    for (int n = 0; n < rackSlotCount; ++n)
    {
        auto& button = rackButtons[(size_t) n];

        if (n >= rackCount)
        {
            button.setVisible (false);
            continue;
        }

        const int slot = model.slotOfButton (n);

        button.setVisible (true);
        button.setColour (juce::TextButton::buttonColourId,
                          selected == slot ? selectedRackButtonColour : rackButtonColour);
        button.setToggleState (selected == slot, juce::dontSendNotification);

        if (slot >= 0)
        {
            button.setButtonText (model.rack (slot).deviceName);
            button.setLink (model.linkState (slot));
        }
    }

    // A new selection shows its rack's texts in every field. Otherwise a field takes up a text changed
    // elsewhere (a tool, a loaded store or label file) unless it is being edited; while no rack is
    // selected, what was typed stays until the next selection.
    const bool newSelection = selected != lastSelected;
    lastSelected = selected;

    if (selected == noRack && ! newSelection)
        return;

    const auto show = [newSelection] (juce::Label& field, const juce::String& text)
    {
        if ((newSelection || ! field.isBeingEdited()) && field.getText() != text)
            field.setText (text, juce::dontSendNotification);

        field.setEnabled (true);
    };

    // The spare record's texts are empty.
    const auto& record = model.rack (selected);

    for (int c = 0; c < channelCount; ++c)
    {
        show (*nameFields[(size_t) c], record.channelLabel[c]);
        show (*notesFields[(size_t) c], record.channelNotes[c]);
    }

    storeLabel.setVisible (true);
}

void SetupPanel::rackTextsLoaded (int rack)
{
    if (rack == model.selectedRack())
        refresh();
}

//==============================================================================
void SetupPanel::saveStore()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto file = DialogPresenter::current().chooseFile ({ "Select or create a store file",
                                                               storeLoaded ? storeFile : documents,
                                                               "*.bin", true });
    if (file == juce::File())
        return;

    storeFile = file;

    // A store that could not be written is reported as such, never by the file's name.
    if (! StoreFile::write (model, file))
        return showStoreFailure (StoreLabelText::notSaved);

    storeName = StoreFile::nameOf (file);
    storeLabel.setText (StoreLabelText::stored (storeName), juce::dontSendNotification);
    storeLoaded = true;
}

void SetupPanel::loadStore()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto file = DialogPresenter::current().chooseFile ({ "Select a store to load", documents, "*.bin", false });
    if (file == juce::File())
        return;

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const std::string_view storeBytes (static_cast<const char*> (bytes.getData()), bytes.getSize());

    // A file that is no store changes nothing; a store is loaded only once its preview is accepted.
    const auto diff = StoreDiff::of (model, storeBytes);

    if (! diff.isStore)
    {
        showStoreFailure (StoreLabelText::notLoaded);
        return;
    }

    if (! previewAccepted (diff))
        return;

    storeFile = file;
    storeLoaded = true;
    storeName = StoreFile::nameOf (file);
    storeLabel.setText (StoreLabelText::stored (storeName), juce::dontSendNotification);
    // The preview has loaded these very bytes: they are a store, whatever the model holds.
    (void) StoreFile::loadBytes (model, storeBytes, this);
}

bool SetupPanel::previewAccepted (const StoreDiff& diff)
{
    StorePreviewDialog preview (diff, model);

    juce::DialogWindow::LaunchOptions dialog;
    dialog.content.setNonOwned (&preview);
    dialog.dialogTitle = "Load Store: what changes";
    dialog.dialogBackgroundColour = juce::Colour (0xFF708090);
    dialog.componentToCentreAround = this;
    dialog.escapeKeyTriggersCloseButton = true;
    dialog.useNativeTitleBar = false;
    dialog.resizable = false;

    // The window is gone when this returns; the preview goes after it.
    return DialogPresenter::current().runDialog (dialog) == 1;
}

void SetupPanel::showStoreFailure (const char* text)
{
    // Shown for 2.5 s (timer 4), then the label is blanked.
    storeLabel.setText (text, juce::dontSendNotification);
    startTimer (storeLabelTimer, 2500);
    storeName = {};
    storeLoaded = false;
}

void SetupPanel::channelLabelLoaded (int channel, const juce::String& text)
{
    // Shown without a notification: a stored text is not validated again.
    nameFields[(size_t) channel]->setText (text, juce::dontSendNotification);
}

void SetupPanel::channelNotesLoaded (int channel, const juce::String& text)
{
    notesFields[(size_t) channel]->setText (text, juce::dontSendNotification);
}
