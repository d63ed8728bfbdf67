/*
 * Content of the modal rename dialog. It ends the modal state of its top-level window with 1 when
 * a name is accepted, and with 0 on Cancel, Escape, or a name that is too long. The name ends up
 * in newName. Focus reaches the editor through a short timer, started here, that fires after the
 * window appears.
 */
#include "ui/RenameDeviceDialog.h"

#include "ui/DialogPresenter.h"

RenameDeviceDialog::RenameDeviceDialog()
{
    addAndMakeVisible (okButton);
    okButton.setButtonText ("Ok");
    okButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF005100));
    okButton.addListener (this);
    okButton.setBounds (150, 112, 72, 24);

    addAndMakeVisible (cancelButton);
    cancelButton.setButtonText ("Cancel");
    cancelButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF900E28));
    cancelButton.addListener (this);
    cancelButton.setBounds (250, 112, 72, 24);

    addAndMakeVisible (newNameHeader);
    newNameHeader.setText ("Enter a new Name\n", juce::dontSendNotification);
    newNameHeader.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    newNameHeader.setJustificationType (juce::Justification::centred);
    newNameHeader.setEditable (false, false, false);
    newNameHeader.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    newNameHeader.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    newNameHeader.setBounds (0, 15, 450, 24);

    addAndMakeVisible (newNameEdit);
    newNameEdit.setMultiLine (false);
    newNameEdit.setReturnKeyStartsNewLine (false);
    newNameEdit.setReadOnly (false);
    newNameEdit.setScrollbarsShown (true);
    newNameEdit.setCaretVisible (true);
    newNameEdit.setPopupMenuEnabled (true);
    newNameEdit.setSelectAllWhenFocused (true);
    newNameEdit.setPasswordCharacter (0);
    // Only a placeholder; setCurrentName replaces it before the dialog is shown.
    newNameEdit.setText ("New Name...", false);
    newNameEdit.addListener (this);
    newNameEdit.setBounds (50, 56, 350, 24);

    // The dialog window is not shown yet: the focus moves to the editor once it is (timer 0).
    startTimer (focusTimer, 10);

    setSize (450, 160);
    setWantsKeyboardFocus (true);
}

RenameDeviceDialog::~RenameDeviceDialog()
{
    stopTimer (focusTimer);
}

void RenameDeviceDialog::setCurrentName (const juce::String& name)
{
    newName = name;
    newNameEdit.setText (name, false);
}

void RenameDeviceDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF555555));
}

void RenameDeviceDialog::timerCallback (int timerId)
{
    if (timerId != focusTimer)
        return;

    // The editor selects all of its text when it gains the focus, so typing replaces the old name.
    stopTimer (focusTimer);
    newNameEdit.toFront (true);
    // grabKeyboardFocus only works once the editor is showing, which is why it waits for the timer
    // instead of running in the constructor.
    newNameEdit.grabKeyboardFocus();
}

void RenameDeviceDialog::textEditorReturnKeyPressed (juce::TextEditor&)
{
    accept();
}

void RenameDeviceDialog::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    finish (0);
}

void RenameDeviceDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        accept();
    else if (button == &cancelButton)
        finish (0);
}

void RenameDeviceDialog::accept()
{
    newName = newNameEdit.getText();

    // Counted in characters. A 22-character name fails the check below.
    if (newName.length() <= nameLimit)
    {
        finish (1);
        return;
    }

    // A name that is too long does not send the user back to the editor: after the message, the
    // dialog ends with 0, as a cancel would.
    DialogPresenter::current().showMessageBox ({}, "Name cannot be more than " + juce::String (nameLimit)
                                                       + " characters");
    finish (0);
}

void RenameDeviceDialog::finish (int result)
{
    // The top-level component is the dialog window; its modal result is what the panel's runDialog
    // returns.
    getTopLevelComponent()->exitModalState (result);
}
