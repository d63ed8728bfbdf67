/*
 * Shows the browser remote's state in the Setup dialog. showLinks reads the session's web remote
 * and either explains why it is off, or fills the link text and encodes both pairing links into QR
 * modules for paint to draw. The start toggle and Renew write through the session. Renew calls
 * showLinks again, so the shown link and codes follow the new secrets. Layout is fixed in pixels
 * here, which is why resized does nothing.
 */
#include "ui/WebRemotePanel.h"

namespace
{
    const juce::Colour textColour (0xFFF0F8FF);
}

WebRemotePanel::WebRemotePanel (RackSession& rackSession) : session (rackSession)
{
    addAndMakeVisible (group);
    group.setBounds (13, 0, 847, 165);

    // Remembered in the settings file; the command line's --web wins.
    addAndMakeVisible (startToggle);
    startToggle.setButtonText (TRANS ("Browser remote at start (port ") + juce::String (WebOptions::defaultPort) + ")");
    // The toggle is ticked whenever any web setting is remembered. Clicking writes the default
    // port or an empty string, so unticking clears the remembered value.
    startToggle.setToggleState (session.rememberedWeb().isNotEmpty(), juce::dontSendNotification);
    startToggle.setColour (juce::ToggleButton::textColourId, textColour);
    startToggle.setBounds (25, 20, 280, 24);
    startToggle.onClick = [this]
    {
        session.rememberWeb (startToggle.getToggleState() ? juce::String (WebOptions::defaultPort) : juce::String());
    };

    addAndMakeVisible (statusLabel);
    statusLabel.setColour (juce::Label::textColourId, textColour);
    statusLabel.setJustificationType (juce::Justification::topLeft);
    statusLabel.setBounds (25, 48, 500, 60);

    addAndMakeVisible (linkText);
    linkText.setReadOnly (true);
    linkText.setBounds (29, 110, 500, 24);

    addAndMakeVisible (renewButton);
    renewButton.setButtonText (TRANS ("Renew Secret"));
    renewButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF2F4F4F));
    renewButton.setBounds (29, 138, 110, 22);
    renewButton.onClick = [this]
    {
        session.renewWebSecrets();
        showLinks();
    };

    // Both codes start with no modules; only showLinks fills them, and only while the remote is
    // listening.
    controlCode = { std::nullopt, { 560, 14, 120, 120 }, TRANS ("Control") };
    viewCode = { std::nullopt, { 720, 14, 120, 120 }, TRANS ("View only") };

    setSize (width, height);
    showLinks();
}

void WebRemotePanel::showLinks()
{
    const auto* remote = session.web();

    // No remote at all shows how to start one, while a remote that is not listening shows its own
    // problem text. Resetting the modules makes paintCode skip both squares.
    if (remote == nullptr || ! remote->isListening())
    {
        statusLabel.setText (remote == nullptr ? TRANS ("Off: starts with --web [ADDR:]PORT or the setting above.")
                                               : remote->problem(),
                             juce::dontSendNotification);
        linkText.setText ({});
        linkText.setVisible (false);
        controlCode.modules.reset();
        viewCode.modules.reset();
        return repaint();
    }

    const auto& server = remote->web();
    statusLabel.setText (TRANS ("Listening on ") + server.options().endpointText()
                             + TRANS (". Open the pairing link on the phone (scan a code); the link's secret lets a browser "
                                      "control the racks, so show it only to people who may."),
                         juce::dontSendNotification);
    linkText.setVisible (true);
    linkText.setText (server.controlLink());
    // Both links are encoded again on each call. The control link is also shown as text; the view
    // link appears only as a code.
    controlCode.modules = QrCode::encode (server.controlLink());
    viewCode.modules = QrCode::encode (server.viewLink());
    repaint();
}

void WebRemotePanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF555555));
    paintCode (g, controlCode);
    paintCode (g, viewCode);
}

void WebRemotePanel::paintCode (juce::Graphics& g, const Code& code)
{
    if (! code.modules)
        return;

    const auto& modules = *code.modules;
    const int quiet = 2;
    // The square holds the code plus a two-module quiet zone on each side. For example, a
    // 25-module code in the 120 px square gets 120 / 29, about 4.14 px per module.
    const float module = (float) code.bounds.getWidth() / (float) (modules.size + 2 * quiet);

    g.setColour (juce::Colours::white);
    g.fillRect (code.bounds);
    g.setColour (juce::Colours::black);

    // Only dark modules are filled, offset by the quiet zone; light ones stay white from the
    // square beneath.
    for (int y = 0; y < modules.size; ++y)
        for (int x = 0; x < modules.size; ++x)
            if (modules.isDark (x, y))
                g.fillRect (juce::Rectangle<float> ((float) code.bounds.getX() + module * (float) (x + quiet),
                                                    (float) code.bounds.getY() + module * (float) (y + quiet), module, module));

    g.setColour (textColour);
    // The caption goes in a 20 px strip just under the square: 134 to 154 for a square at y 14,
    // inside the 170 px panel.
    g.drawText (code.caption, code.bounds.withY (code.bounds.getBottom()).withHeight (20), juce::Justification::centred);
}
