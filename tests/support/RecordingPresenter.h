#pragma once

#include "ui/DialogPresenter.h"

#include <functional>
#include <optional>
#include <vector>

// Stands in for the framework's windows in component tests: message boxes and dialogs are recorded
// instead of shown, modal dialogs are answered by the test, and file choosers return a prepared file.
// Installed for its own lifetime.
class RecordingPresenter : public DialogPresenter
{
public:
    RecordingPresenter() { DialogPresenter::install (this); }
    ~RecordingPresenter() override { DialogPresenter::install (nullptr); }

    struct MessageBox
    {
        juce::String title, message;
    };

    struct Dialog
    {
        juce::String title;
        juce::Component* content = nullptr;
        bool contentOwned = false;
        juce::Colour background;
        bool escapeCloses = false, nativeTitleBar = true, resizable = true;
        juce::Component* centredOn = nullptr;
    };

    void showMessageBox (const juce::String& title, const juce::String& message) override
    {
        messageBoxes.push_back ({ title, message });
    }

    void launchDialog (juce::DialogWindow::LaunchOptions& options) override
    {
        launched.push_back (record (options));
    }

    int runDialog (juce::DialogWindow::LaunchOptions& options) override
    {
        ran.push_back (record (options));
        return answerDialog != nullptr ? answerDialog (*ran.back().content) : 0;
    }

    juce::File chooseFile (const FileRequest& request) override
    {
        fileRequests.push_back (request);
        return chosenFile;
    }

    std::vector<MessageBox> messageBoxes;
    std::vector<Dialog> launched, ran;
    std::vector<FileRequest> fileRequests;

    // Answers a modal dialog in place of the user; gets the dialog's content, returns its result.
    std::function<int (juce::Component& content)> answerDialog;
    juce::File chosenFile;   // what every file chooser returns (File() = cancelled)

private:
    static Dialog record (juce::DialogWindow::LaunchOptions& options)
    {
        Dialog dialog;
        dialog.title = options.dialogTitle;
        dialog.contentOwned = options.content.willDeleteObject();
        dialog.content = options.content.release();
        dialog.background = options.dialogBackgroundColour;
        dialog.escapeCloses = options.escapeKeyTriggersCloseButton;
        dialog.nativeTitleBar = options.useNativeTitleBar;
        dialog.resizable = options.resizable;
        dialog.centredOn = options.componentToCentreAround;
        return dialog;
    }
};
