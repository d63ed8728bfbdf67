#include "ui/MainScreen.h"

#include "ui/FocusOrder.h"
#include "ui/widgets/Pictures.h"

MainScreen::MainScreen (RackSession& rackSession)
    : session (rackSession)
{
    channelPanel = std::make_unique<ChannelStripPanel> (&session.model());
    masterPanel = std::make_unique<MasterSectionPanel> (&session.model());
    setupPanel = std::make_unique<SetupPanel> (this, session);

    addAndMakeVisible (*channelPanel);
    addAndMakeVisible (*masterPanel);
    addAndMakeVisible (*setupPanel);
    addChildComponent (focusRing);

    // The screen takes the focus when the window opens, so that the shortcuts work before any control
    // has it; Tab then goes to the first control.
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    setSize (width, height);
    session.addListener (this);
    rackStateChanged();
}

MainScreen::~MainScreen()
{
    session.removeListener (this);

    // The panels go in reverse order (setup, master section, channel strip); the session outlives them.
    background = {};
    setupPanel.reset();
    masterPanel.reset();
    channelPanel.reset();
}

void MainScreen::rackStateChanged()
{
    channelPanel->refresh();
    masterPanel->refresh();
}

void MainScreen::resized()
{
    channelPanel->setBounds (0, backgroundTop, 1000, 217);
    masterPanel->setBounds (1000, backgroundTop, 182, 217);

    // The setup panel covers the whole window behind the front panels.
    setupPanel->setBounds (0, 0, 1185, 337);
    setupPanel->toBack();
}

std::vector<juce::Component*> MainScreen::controlsInFocusOrder()
{
    auto controls = setupPanel->topControlsInFocusOrder();

    for (int c = 0; c < channelCount; ++c)
        for (auto* control : channelPanel->controlsInFocusOrder (c))
            controls.push_back (control);

    for (auto* control : masterPanel->controlsInFocusOrder())
        controls.push_back (control);

    for (auto* control : setupPanel->bottomControlsInFocusOrder())
        controls.push_back (control);

    return controls;
}

std::unique_ptr<juce::ComponentTraverser> MainScreen::createKeyboardFocusTraverser()
{
    return std::make_unique<FocusOrder> ([this] { return controlsInFocusOrder(); }, FocusOrder::Kind::keyboard);
}

std::unique_ptr<juce::ComponentTraverser> MainScreen::createFocusTraverser()
{
    return std::make_unique<FocusOrder> ([this] { return controlsInFocusOrder(); }, FocusOrder::Kind::accessibility);
}

bool MainScreen::keyPressed (const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;

    if (key == juce::KeyPress ('s', command, 0))
        setupPanel->saveStore();
    else if (key == juce::KeyPress ('o', command, 0))
        setupPanel->loadStore();
    else if (key.getModifiers() == juce::ModifierKeys (command) && key.getKeyCode() >= '1' && key.getKeyCode() <= '8')
        setupPanel->selectRackOfButton (key.getKeyCode() - '1');
    else if (auto* button = dynamic_cast<juce::Button*> (getCurrentlyFocusedComponent());
             button != nullptr && key == juce::KeyPress (juce::KeyPress::spaceKey) && isParentOf (button))
        button->triggerClick();
    else
        return false;

    return true;
}

void MainScreen::paint (juce::Graphics& g)
{
    // The image cache decodes the embedded picture once and keeps it keyed by its data.
    background = Pictures::frontPanel();
    background.drawAt (g, 0, backgroundTop);
}
