#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Every window the panels open besides the main one goes through here: message boxes, dialog
// windows and file choosers. The application uses the framework's windows; component tests install
// a presenter of their own, so that nothing needs a desktop and no modal loop blocks a test.
// Message thread only.
class DialogPresenter
{
public:
    virtual ~DialogPresenter() = default;

    // An asynchronous message box without an icon, with the framework's default button.
    virtual void showMessageBox (const juce::String& title, const juce::String& message);

    // Opens the dialog modally and returns at once; the window deletes itself when it is closed.
    virtual void launchDialog (juce::DialogWindow::LaunchOptions& options);

    // Opens the dialog modally and waits until it is closed; returns its modal result.
    virtual int runDialog (juce::DialogWindow::LaunchOptions& options);

    struct FileRequest
    {
        juce::String title;
        juce::File startAt;
        juce::String patterns;
        bool forSaving = false;   // save mode warns before overwriting an existing file
    };

    // Asks the user for one file; returns File() when the user cancels.
    virtual juce::File chooseFile (const FileRequest& request);

    // The presenter in use: the one installed last, else the framework's windows.
    static DialogPresenter& current();

    // Installs a presenter (nullptr restores the framework's windows). The caller keeps it alive for
    // as long as it is installed.
    static void install (DialogPresenter* presenter);
};
