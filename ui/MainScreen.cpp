#include "ui/MainScreen.h"

#include "ui/FocusOrder.h"
#include "ui/widgets/Pictures.h"

MainScreen::MainScreen (SetupPanel::Places places)
    : model (std::make_unique<RackModel>())
{
    for (int slot = 0; slot < rackSlotCount; ++slot)
        workers[(size_t) slot] = std::make_unique<RackLinkWorker> (*model, slot);

    channelPanel = std::make_unique<ChannelStripPanel> (this, model.get());
    masterPanel = std::make_unique<MasterSectionPanel> (this, model.get());
    setupPanel = std::make_unique<SetupPanel> (this, model.get(), std::move (places));

    // Becoming visible starts each front panel's refresh timer.
    addAndMakeVisible (*channelPanel);
    addAndMakeVisible (*masterPanel);
    addAndMakeVisible (*setupPanel);
    addChildComponent (focusRing);

    // The screen takes the focus when the window opens, so that the shortcuts work before any control
    // has it; Tab then goes to the first control.
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    setSize (width, height);
}

MainScreen::~MainScreen()
{
    // Every worker is asked to stop before the first one is waited for, so their last ticks (a connect
    // attempt may take up to 2 s) run out side by side instead of one after another.
    for (auto& worker : workers)
        worker->signalThreadShouldExit();

    for (auto& worker : workers)
        worker.reset();

    // Then the background, the panels (setup, master section, channel strip) and the model, last.
    background = {};
    setupPanel.reset();
    masterPanel.reset();
    channelPanel.reset();
    model.reset();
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
