#pragma once

#include "session/RackSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_WINDOWS
 #include "app/RepaintsWithoutVBlank.h"
#endif

#include <memory>

class MainScreen;

// The process shell: reads the command line, creates the one window at start and destroys it at the
// end. Several instances may run at once.
class TarnApplication : public juce::JUCEApplication
{
public:
    // The top-level window: a plain component on the desktop, not resizable, that holds the main
    // screen as its only child.
    class MainWindow : public juce::Component
    {
    public:
        static constexpr int windowStyleFlags = juce::ComponentPeer::windowAppearsOnTaskbar
                                              | juce::ComponentPeer::windowHasTitleBar
                                              | juce::ComponentPeer::windowHasMinimiseButton
                                              | juce::ComponentPeer::windowHasCloseButton
                                              | juce::ComponentPeer::windowHasDropShadow;

        MainWindow (const juce::String& name, RackSession& session);
        ~MainWindow() override;

        void paint (juce::Graphics&) override;
        void userTriedToCloseWindow() override;

        // Keys that reach the window while no control has the focus go to the main screen's shortcuts.
        bool keyPressed (const juce::KeyPress&) override;

    private:
        std::shared_ptr<MainScreen> mainScreen;
        MainScreen* content = nullptr;
       #if JUCE_WINDOWS
        std::unique_ptr<RepaintsWithoutVBlank> repaints;
       #endif

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

    const juce::String getApplicationName() override { return "Tarn2260ZARapp"; }
    const juce::String getApplicationVersion() override { return TARN_VERSION; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }
    void memoryWarningReceived() override {}
    bool backButtonPressed() override { return false; }

private:
    void startOsc (const OscOptions& fromCommandLine);
    void startWeb (const WebOptions& fromCommandLine);

    std::unique_ptr<RackSession> session;
    std::unique_ptr<MainWindow> mainWindow;
};
