/*
 * Shows what the session's discovery found and sends device actions back to the session.
 * discoveryChanged, called by the session and once by the constructor, rebuilds the rack tick
 * boxes and the drop-down list from a copy of session.devices(). It keeps the chosen device across
 * rebuilds by its IP address, and switches the scan button's look only when the sweep state
 * changes. While a sweep runs, clicks on the listened-to buttons are ignored, except tick boxes,
 * whose new state goes to the session. Rename and Identify hand a request to the session and show
 * its outcome later, through a callback that first checks the panel still exists.
 */
#include "ui/NetworkPanel.h"

#include "ui/RenameDeviceDialog.h"
#include "platform/Platform.h"
#include "ui/DialogPresenter.h"

namespace
{
    const juce::Colour scanColour (0xFF008000);
    const juce::Colour discoveringColour (0xFF8B0000);

    juce::Font regularFont (float height)
    {
        return juce::Font (height, juce::Font::plain).withTypefaceStyle ("Regular");
    }

    // Colours come as raw ARGB values; the text goes through TRANS, so a translation file can
    // replace it.
    void styleButton (juce::TextButton& button, const juce::String& text, juce::Rectangle<int> bounds,
                      juce::uint32 colour, juce::uint32 textColour)
    {
        button.setButtonText (TRANS (text));
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (colour));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (textColour));
        button.setBounds (bounds);
    }

    void styleInfoLabel (juce::Label& label, const juce::String& text, juce::Rectangle<int> bounds,
                         float fontHeight, juce::Justification justification)
    {
        label.setText (TRANS (text), juce::dontSendNotification);
        label.setFont (regularFont (fontHeight));
        label.setJustificationType (justification);
        label.setEditable (false, false, false);
        label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        label.setBounds (bounds);
    }

    // Chosen at compile time from JUCE's platform macros, so it names the build rather than the
    // machine it runs on.
    juce::String architectureText()
    {
       #if JUCE_ARM && JUCE_64BIT
        return "arm64 64-bit";
       #elif JUCE_64BIT
        return "x64 64-bit";
       #else
        return "x86 32-bit";
       #endif
    }
}

NetworkPanel::NetworkPanel (RackSession& rackSession)
    : session (rackSession), model (rackSession.model())
{
    addAndMakeVisible (foundGroup);
    foundGroup.setBounds (580, 3, 280, 210);

    // Row k sits at y = 20 + 20·k (row 0 at 20, row 2 at 60) and stands for position k of the
    // device list.
    for (int k = 0; k < rackRowCount; ++k)
    {
        auto& toggle = rackToggles[(size_t) k];
        toggle.setName ("Ctrl Me");
        toggle.setButtonText (TRANS ("Rack ....."));
        // Added hidden: showRacks makes a row visible only when a rack occupies that list
        // position.
        addChildComponent (toggle);
        toggle.addListener (this);
        toggle.setColour (juce::ToggleButton::textColourId, juce::Colour (0xFFFAEBD7));
        toggle.setBounds (590, 20 + 20 * k, 235, 24);
    }

    for (int k = 0; k < rackRowCount; ++k)
    {
        auto& label = addressLabels[(size_t) k];
        label.setName (" ");
        addChildComponent (label);
        label.setBounds (740, 20 + 20 * k, 235, 24);
    }

    addAndMakeVisible (networkGroup);
    networkGroup.setBounds (180, 3, 390, 210);

    addAndMakeVisible (informationGroup);
    informationGroup.setBounds (13, 3, 160, 155);

    addAndMakeVisible (scaleChooser);
    scaleChooser.setTopLeftPosition (18, 124);

    addAndMakeVisible (exitButton);
    styleButton (exitButton, "Exit", { 30, 179, 70, 24 }, 0xFF8B0000, 0xFFF0F8FF);

    addAndMakeVisible (versionLabel);
    styleInfoLabel (versionLabel, "GUI Version:", { 21, 26, 405, 75 }, 15.0f, juce::Justification::centredLeft);
    versionLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFF0F8FF));

    // OSC at the next start, remembered in the settings file (the command line's --osc wins).
    addAndMakeVisible (oscToggle);
    oscToggle.setButtonText (TRANS ("OSC at start (UDP ") + juce::String (RackSession::defaultOscPort) + ")");
    // The tick reflects whether a non-empty OSC choice is remembered, not whether OSC is running
    // now.
    oscToggle.setToggleState (session.rememberedOsc().isNotEmpty(), juce::dontSendNotification);
    oscToggle.setColour (juce::ToggleButton::textColourId, juce::Colour (0xFFF0F8FF));
    oscToggle.setBounds (18, 120, 152, 24);
    // Uses onClick rather than the panel's listener, so this toggle still works while a sweep
    // runs.
    oscToggle.onClick = [this] { rememberOsc(); };

    addAndMakeVisible (rescanButton);
    styleButton (rescanButton, "Scan Network", { 195, 179, 115, 24 }, 0xFF008000, 0xFFFFFFFF);

    addAndMakeVisible (resetButton);
    styleButton (resetButton, "Set To Default", { 320, 179, 100, 24 }, 0xFF2F5779, 0xFFFFFFFF);

    addAndMakeVisible (consoleButton);
    styleButton (consoleButton, "5190 Control", { 445, 179, 110, 24 }, 0xFF008B8B, 0xFFFFFFFF);

    addAndMakeVisible (renameButton);
    styleButton (renameButton, "Rename", { 435, 28, 65, 24 }, 0xFF2F4F4F, 0xFFFFFFFF);

    addAndMakeVisible (identifyButton);
    styleButton (identifyButton, "Identify", { 507, 28, 55, 24 }, 0xFF2F4F4F, 0xFFFFFFFF);

    // Every one of these, plus the tick boxes, goes through buttonClicked, which first applies the
    // sweep check.
    for (auto* button : { &exitButton, &rescanButton, &resetButton, &consoleButton, &renameButton, &identifyButton })
        button->addListener (this);

    addAndMakeVisible (devicesLabel);
    styleInfoLabel (devicesLabel, "\n\n", { 220, 149, 168, 24 }, 18.0f, juce::Justification::centredLeft);
    devicesLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFE8E801));

    addAndMakeVisible (deviceInfoLabel);
    styleInfoLabel (deviceInfoLabel, " ", { 220, 55, 370, 118 }, 18.0f, juce::Justification::topLeft);

    addAndMakeVisible (deviceChooser);
    deviceChooser.setEditableText (false);
    deviceChooser.setJustificationType (juce::Justification::centredLeft);
    deviceChooser.setTextWhenNothingSelected ({});
    deviceChooser.setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
    deviceChooser.addListener (this);
    deviceChooser.setBounds (200, 28, 240, 24);

    addAndMakeVisible (statusLabel);
    styleInfoLabel (statusLabel, "Status: idle", { 220, 90, 362, 24 }, 18.0f, juce::Justification::centredLeft);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFE8E801));

    addAndMakeVisible (requestLabel);
    styleInfoLabel (requestLabel, {}, { 395, 149, 170, 24 }, 15.0f, juce::Justification::centredLeft);
    requestLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFFAEBD7));

    addAndMakeVisible (webRemotePanel);
    webRemotePanel.setTopLeftPosition (0, 220);

    setSize (width, height);
    // Registering before the first discoveryChanged means no change that comes in after the
    // initial fill is missed.
    session.addListener (this);
    // Fills the rows and the list at once. lastIdle starts true, so if no sweep is running the
    // button keeps its constructed idle look.
    discoveryChanged();
    showVersionInfo();
}

NetworkPanel::~NetworkPanel()
{
    // Without this the session would keep calling discoveryChanged on a destroyed panel.
    session.removeListener (this);
}

void NetworkPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF555555));
}

//==============================================================================
void NetworkPanel::discoveryChanged()
{
    // Runs on every call, so the list follows each discovery result even when the sweep state has
    // not changed.
    showRacks();

    const bool idle = ! session.isSweeping();
    // Only a switch between sweeping and idle changes the button, so repeated results during one
    // sweep leave it alone.
    if (idle == lastIdle)
        return;

    lastIdle = idle;
    // The old device text is cleared on each switch; on becoming idle, showDeviceInfo refills it
    // if a device is chosen.
    deviceInfoLabel.setText ({}, juce::dontSendNotification);

    if (idle)
    {
        statusLabel.setVisible (false);
        rescanButton.setButtonText (TRANS ("Scan Network"));
        rescanButton.setColour (juce::TextButton::buttonColourId, scanColour);
        showDeviceInfo();
    }
    else
    {
        rescanButton.setButtonText (TRANS ("Discovering..."));
        rescanButton.setColour (juce::TextButton::buttonColourId, discoveringColour);
    }
}

// Also reached through the async notification that selectDeviceByAddress sends when it falls back
// to the first item.
void NetworkPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &deviceChooser)
        showDeviceInfo();
}

//==============================================================================
void NetworkPanel::showRacks()
{
    // Captured before deviceCopy is replaced, because chosenDevice points into deviceCopy and that
    // pointer dies with the old vector.
    juce::String rememberedAddress;
    if (const auto* chosen = chosenDevice())
        rememberedAddress = formatAddress (chosen->ipAddress());

    deviceCopy = session.devices();
    deviceCount = deviceCopy.size();

    devicesLabel.setText (TRANS ("Racks Found ") + juce::String ((int) deviceCount), juce::dontSendNotification);

    // The session ticks the remembered racks at the first refresh with results.
    for (int k = 0; k < rackRowCount; ++k)
        rackToggles[(size_t) k].setToggleState (session.isTicked (k), juce::dontSendNotification);

    // Rows are not compacted. If position 1 holds a non-rack device, row 1 stays hidden and the
    // rack at position 2 shows in row 2.
    for (size_t k = 0; k < (size_t) rackRowCount; ++k)
    {
        // Only racks have rows; a listed device of another kind cannot be controlled.
        const bool shown = k < deviceCount && deviceCopy[k].deviceType() == DeviceType::rack;
        rackToggles[k].setButtonText (shown ? deviceCopy[k].name() : TRANS ("Rack ....."));
        rackToggles[k].setVisible (shown);
        addressLabels[k].setText (shown ? formatAddress (deviceCopy[k].ipAddress()) : " ", juce::dontSendNotification);
        addressLabels[k].setVisible (shown);
    }

    deviceChooser.clear (juce::dontSendNotification);
    // Item ids are position + 1, because a ComboBox reserves id 0 for "nothing selected"; device 0
    // is id 1.
    for (size_t i = 0; i < deviceCount; ++i)
        deviceChooser.addItem (DeviceType::displayName (deviceCopy[i].deviceType()) + "  |  " + deviceCopy[i].name(),
                               (int) i + 1);

    // If the chosen device's address is still listed, the same device stays chosen even when its
    // position has moved. Example: id 3 becomes id 1 after a rescan.
    selectDeviceByAddress (rememberedAddress);
}

void NetworkPanel::selectDeviceByAddress (const juce::String& address)
{
    bool matched = false;

    // The ids are mapped back to positions and checked against deviceCount before indexing
    // deviceCopy.
    for (int item = 0; item < deviceChooser.getNumItems() && ! matched; ++item)
    {
        const int id = deviceChooser.getItemId (item);
        const int position = id - 1;

        if (position >= 0 && (size_t) position < deviceCount
            && formatAddress (deviceCopy[(size_t) position].ipAddress()) == address)
        {
            deviceChooser.setSelectedId (id, juce::dontSendNotification);
            matched = true;
        }
    }

    // When nothing matches, the first item is chosen with an async notification, so
    // comboBoxChanged later shows its information again.
    if (! matched && deviceChooser.getNumItems() > 0)
        deviceChooser.setSelectedId (1, juce::sendNotificationAsync);

    showDeviceInfo();
}

const DeviceRecord* NetworkPanel::chosenDevice() const
{
    // getSelectedId returns 0 when nothing is selected, giving position −1 and so nullptr. The
    // pointer is valid only until the next showRacks.
    const int position = deviceChooser.getSelectedId() - 1;
    return position >= 0 && (size_t) position < deviceCount ? &deviceCopy[(size_t) position] : nullptr;
}

void NetworkPanel::showDeviceInfo()
{
    const auto* device = chosenDevice();
    // With no choice, the label keeps whatever it last showed.
    if (device == nullptr)
        return;

    deviceInfoLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFFAEBD7));
    deviceInfoLabel.setText ("Device Type: " + DeviceType::displayName (device->deviceType()) + "\n"
                             + "Name: " + device->name() + "\n"
                             + "IP Address: " + formatAddress (device->ipAddress()) + "\n"
                             + "MAC Address: " + formatMac (device->mac()) + "\n"
                             + "Firmware Version: " + juce::String (device->firmwareVersion()) + "\n",
                             juce::dontSendNotification);
}

void NetworkPanel::showVersionInfo()
{
    auto os = juce::SystemStats::getOperatingSystemName();
    // Any system name containing "OSX" is shown as "macOS"; other names are shown unchanged.
    if (os.contains ("OSX"))
        os = "macOS";

    // The last line comes from session.oscStatus(), so this is called again after each handled
    // click to keep that line current.
    versionLabel.setText ("Version: 3.3\nArch: " + architectureText() + "\nOS: " + os + "\n" + session.oscStatus(),
                          juce::dontSendNotification);
}

//==============================================================================
void NetworkPanel::buttonClicked (juce::Button* button)
{
    // While a sweep runs the list is being rebuilt: every click is ignored, but a tick box's new state
    // counts when the sweep ends.
    for (int k = 0; k < rackRowCount; ++k)
        if (button == &rackToggles[(size_t) k] && session.isSweeping())
            return session.setTicked (k, rackToggles[(size_t) k].getToggleState());

    // Every other listened-to button does nothing during a sweep, and the version lines are not
    // refreshed either.
    if (session.isSweeping())
        return;

    if (button == &exitButton)
    {
        // Ends the modal state of the window that holds this panel, that is, the Setup dialog,
        // with result 1.
        getTopLevelComponent()->exitModalState (1);
    }
    else if (button == &renameButton)
    {
        renameChosenDevice();
    }
    else if (button == &resetButton)
    {
        setChosenRackToDefault();
    }
    else if (button == &rescanButton)
    {
        scanNetwork();
    }
    else if (button == &identifyButton)
    {
        identifyChosenDevice();
    }
    else if (button == &consoleButton)
    {
        // Nothing is started while the list is empty.
        if (deviceCount > 0)
            Platform::startConsoleControlProgram();
    }
    else
    {
        // The tick box has already flipped its own state by the time the listener runs;
        // rackToggleClicked passes that new state on.
        for (int k = 0; k < rackRowCount; ++k)
            if (button == &rackToggles[(size_t) k])
                rackToggleClicked (k);
    }

    showVersionInfo();
}

void NetworkPanel::rememberOsc()
{
    // A tick stores the default port as text; clearing the tick stores an empty string.
    session.rememberOsc (oscToggle.getToggleState() ? juce::String (RackSession::defaultOscPort) : juce::String());
}

void NetworkPanel::renameChosenDevice()
{
    const auto* device = chosenDevice();
    if (device == nullptr)
        return;

    // Copied before the dialog runs. From then on only these copies are used, because a refresh
    // during the dialog would replace deviceCopy, which device points into.
    const auto address = formatAddress (device->ipAddress());
    const auto deviceType = device->deviceType();

    auto screen = std::make_unique<RenameDeviceDialog>();
    screen->setCurrentName (device->name());

    juce::DialogWindow::LaunchOptions dialog;
    dialog.content.setNonOwned (screen.get());
    dialog.dialogTitle = "Rename Device:" + DeviceType::displayName (deviceType) + " on " + address;
    dialog.dialogBackgroundColour = juce::Colour (0xFF708090);
    dialog.componentToCentreAround = this;
    dialog.escapeKeyTriggersCloseButton = true;
    dialog.useNativeTitleBar = false;
    dialog.resizable = false;

    // The window is gone when this returns; the screen goes after it.
    if (DialogPresenter::current().runDialog (dialog) == 0)
        return;

    // An accepted empty name sends no rename; the list is only refreshed.
    if (screen->newName.isEmpty())
        return session.refreshRacks();

    // The list shows the device's answer once it has come.
    showRequest ("Rename", TRANS ("sending..."));
    // The session reports the result through the callback; on any answer the list is refreshed,
    // and then the request line shows "done" or "no answer".
    session.renameDevice (address, screen->newName, (int) deviceType,
                          showRequestResult ("Rename", [this] { session.refreshRacks(); }));
}

void NetworkPanel::identifyChosenDevice()
{
    const auto* device = chosenDevice();
    if (device == nullptr)
        return;

    showRequest ("Identify", TRANS ("sending..."));
    session.identifyDevice (formatAddress (device->ipAddress()), (int) device->deviceType(), showRequestResult ("Identify"));
}

void NetworkPanel::showRequest (const juce::String& request, const juce::String& state)
{
    requestLabel.setText (TRANS (request) + ": " + state, juce::dontSendNotification);
}

std::function<void (bool)> NetworkPanel::showRequestResult (const juce::String& request, std::function<void()> thenDo)
{
    // The panel may be gone by the time the device has answered.
    return [panel = juce::Component::SafePointer<NetworkPanel> (this), request, thenDo] (bool answered)
    {
        // The SafePointer becomes null once the panel is deleted, so a late answer touches
        // nothing.
        if (panel == nullptr)
            return;

        // thenDo captured this on its own, but it runs only after the check above has passed.
        if (thenDo)
            thenDo();

        panel->showRequest (request, answered ? TRANS ("done") : TRANS ("no answer"));
    };
}

void NetworkPanel::setChosenRackToDefault()
{
    const auto* device = chosenDevice();
    // Needs both a chosen device and a rack selected in the model; otherwise the click does
    // nothing.
    if (device == nullptr || ! model.rackSelected())
        return;

    const auto mac = formatMac (device->mac());

    // Slots are matched by the formatted MAC text; only the first matching slot is reset, and with
    // no match nothing changes.
    for (int s = 0; s < rackSlotCount; ++s)
        if (model.rack (s).macAddress == mac)
            return session.edits().setChannelsToDefault (s);
}

void NetworkPanel::scanNetwork()
{
    // Shows the chosen device's information before the sweep starts.
    showDeviceInfo();
    session.startScan();
}

void NetworkPanel::rackToggleClicked (int row)
{
    // Clears the indicators of slot 0; each worker clears those of its own slot when it reconnects.
    session.edits().clearIndicators (0);
    session.setTicked (row, rackToggles[(size_t) row].getToggleState());
}
