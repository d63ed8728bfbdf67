#include "app/TarnApplication.h"

#include "ui/MainScreen.h"

#include <iostream>

TarnApplication::MainWindow::MainWindow (const juce::String&, const SweepAddresses& sweepAddresses)
{
    static_assert (windowStyleFlags == 0x1A9);

    setOpaque (true);
    addToDesktop (windowStyleFlags);

    SetupPanel::Places places;
    places.discovery.localAddresses = sweepAddresses.provider();
    mainScreen = std::make_shared<MainScreen> (std::move (places));
    content = mainScreen.get();
    content->setVisible (true);
    addAndMakeVisible (content);

    setSize (MainScreen::width, MainScreen::height);
    setName ("Tarn 2260 ZAR");
    centreWithSize (MainScreen::width, MainScreen::height);
    setVisible (true);
}

TarnApplication::MainWindow::~MainWindow()
{
    removeChildComponent (content);
    content = nullptr;
    mainScreen.reset();
}

void TarnApplication::MainWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF313235));
}

void TarnApplication::MainWindow::userTriedToCloseWindow()
{
    juce::JUCEApplication::quit();
}

void TarnApplication::initialise (const juce::String&)
{
    // Bad arguments end the process with code 2 before any window opens.
    const auto parsed = SweepAddresses::fromArguments (getCommandLineParameterArray());

    if (parsed.error.isNotEmpty())
    {
        std::cerr << getApplicationName() << ": " << parsed.error << std::endl;
        setApplicationReturnValue (2);
        quit();
        return;
    }

    sweepAddresses = parsed.addresses;
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), sweepAddresses);
}

void TarnApplication::shutdown()
{
    mainWindow.reset();
}
