/*
 * Supplies the framework's default for each presenter call and picks the presenter in use: current
 * returns the one last passed to install, else a function-local instance that uses the framework's
 * windows.
 */
#include "ui/DialogPresenter.h"

namespace
{
    // Not owned: install only stores the pointer, and nullptr here means the framework's windows
    // are used.
    DialogPresenter* installed = nullptr;
}

void DialogPresenter::showMessageBox (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, message);
}

void DialogPresenter::launchDialog (juce::DialogWindow::LaunchOptions& options)
{
    options.launchAsync();
}

int DialogPresenter::runDialog (juce::DialogWindow::LaunchOptions& options)
{
    return options.runModal();
}

juce::File DialogPresenter::chooseFile (const FileRequest& request)
{
    juce::FileChooser chooser (request.title, request.startAt, request.patterns);

    const bool chosen = request.forSaving ? chooser.browseForFileToSave (true)
                                          : chooser.browseForFileToOpen();
    // A cancelled chooser yields a default File, so callers test the returned file rather than a
    // flag.
    return chosen ? chooser.getResult() : juce::File();
}

DialogPresenter& DialogPresenter::current()
{
    static DialogPresenter frameworkWindows;
    return installed != nullptr ? *installed : frameworkWindows;
}

void DialogPresenter::install (DialogPresenter* presenter)
{
    installed = presenter;
}
