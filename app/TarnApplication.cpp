#include "app/TarnApplication.h"

#if JUCE_WINDOWS
 #include "app/SessionEndWindows.h"
#endif

#include "platform/StopSignals.h"
#include "startup/CommandLine.h"
#include "startup/WindowScale.h"
#include "ui/MainScreen.h"
#include "ui/WindowScaling.h"

#include <iostream>

TarnApplication::MainWindow::MainWindow (const juce::String&, RackSession& session)
{
    static_assert (windowStyleFlags == 0x1A9);

    setOpaque (true);
    addToDesktop (windowStyleFlags);

    mainScreen = std::make_shared<MainScreen> (session);
    content = mainScreen.get();
    content->setVisible (true);
    addAndMakeVisible (content);

    setSize (MainScreen::width, MainScreen::height);
    setName ("Tarn 2260 ZAR");
    centreWithSize (MainScreen::width, MainScreen::height);
    setVisible (true);

   #if JUCE_WINDOWS
    repaints = std::make_unique<RepaintsWithoutVBlank> (*getPeer());
   #endif
}

TarnApplication::MainWindow::~MainWindow()
{
   #if JUCE_WINDOWS
    repaints.reset();
   #endif

    removeChildComponent (content);
    content = nullptr;
    mainScreen.reset();
}

void TarnApplication::MainWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF313235));
}

bool TarnApplication::MainWindow::keyPressed (const juce::KeyPress& key)
{
    return content->keyPressed (key);
}

void TarnApplication::MainWindow::userTriedToCloseWindow()
{
    juce::JUCEApplication::quit();
}

void TarnApplication::initialise (const juce::String&)
{
    const auto options = CommandLine::parse (getCommandLineParameterArray());

    if (options.help || options.version)
    {
        // Without ".exe" on Windows, as the program is typed there.
        const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileNameWithoutExtension();
        std::cout << (options.help ? CommandLine::helpText (program) : CommandLine::versionLine() + "\n");
        quit();
        return;
    }

    // A bad value ends the process with code 2 before any window opens.
    if (options.error.isNotEmpty())
    {
        std::cerr << getApplicationName() << ": " << options.error << std::endl;
        setApplicationReturnValue (2);
        quit();
        return;
    }

    if (const auto ignored = CommandLine::ignoredLine (options); ignored.isNotEmpty())
        std::cerr << getApplicationName() << ": " << ignored << std::endl;

    // Asked to end by a signal, the application stops as when its window is closed.
    StopSignals::watch ([] { juce::MessageManager::callAsync ([] { juce::JUCEApplication::quit(); }); });

    RackSession::Places places;
    places.discovery.localAddresses = options.sweep.provider();
    session = std::make_unique<RackSession> (std::move (places));

    // This run's --scale, else the scale chosen in the Setup dialog, else the desktop's.
    WindowScaling::apply (options.scalePercent.has_value() ? options.scalePercent
                                                           : WindowScale::read (session->settings()));

    startOsc (options.osc);
    startWeb (options.web);
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), *session);

#if JUCE_WINDOWS
    // The process may be ended before the quit that the session's end asked for is handled: the
    // label files and settings are written first.
    SessionEndWindows::watch (*mainWindow, [this]
    {
        session->syncLabelFiles();
        session->saveSettingsIfChanged();
    });
#endif
}

void TarnApplication::startOsc (const OscOptions& fromCommandLine)
{
    // The command line wins; without it, the service the settings remember (on loopback).
    auto options = fromCommandLine;

    if (! options.enabled())
        options = OscOptions::fromTexts (session->rememberedOsc(), {}).options;

    if (! options.enabled())
        return;

    if (const auto problem = session->startOsc (options); problem.isNotEmpty())
        std::cerr << getApplicationName() << ": " << problem << std::endl;
}

void TarnApplication::startWeb (const WebOptions& fromCommandLine)
{
    // As OSC: the command line wins, else the remembered "Browser remote at start".
    auto options = fromCommandLine;

    if (! options.enabled())
        options = WebOptions::fromText (session->rememberedWeb()).options;

    if (! options.enabled())
        return;

    if (const auto problem = session->startWeb (options); problem.isNotEmpty())
        std::cerr << getApplicationName() << ": " << problem << std::endl;
    else
        std::cout << "Browser remote: " << session->web()->web().controlLink() << std::endl;
}

void TarnApplication::shutdown()
{
    // The window and its panels first; the session (workers, discovery, settings) after them.
    mainWindow.reset();
    session.reset();
}
