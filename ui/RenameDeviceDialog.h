#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The content of the modal "Rename Device" dialog: a header, a one-line editor with the device's
// present name, and "Ok" and "Cancel". It ends the dialog's modal state with 1 when the user accepts
// a name of at most nameLimit characters (the name is then in newName) and with 0 otherwise; it does
// not talk to the device itself. Message thread only.
class RenameDeviceDialog : public juce::Component,
                           private juce::MultiTimer,
                           private juce::TextEditor::Listener,
                           private juce::Button::Listener
{
public:
    static constexpr int nameLimit = 21;   // characters, not bytes

    RenameDeviceDialog();
    ~RenameDeviceDialog() override;

    // Shows the device's present name in the editor (without a change notification).
    void setCurrentName (const juce::String& name);

    void paint (juce::Graphics&) override;
    void resized() override {}

    // Set by setCurrentName and by an accepted edit; read by the panel when the result is 1.
    juce::String newName;

private:
    enum TimerId { focusTimer = 0 };

    void timerCallback (int timerId) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;

    void accept();
    void finish (int result);

    juce::TextButton okButton { "okButton" };
    juce::TextButton cancelButton { "cancelButton" };
    juce::Label newNameHeader { "newNameHeader" };
    juce::TextEditor newNameEdit { "newNameEdit" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenameDeviceDialog)
};
