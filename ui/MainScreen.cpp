#include "ui/MainScreen.h"

#include <BinaryData.h>

MainScreen::MainScreen (RackSession& rackSession)
    : session (rackSession)
{
    channelPanel = std::make_unique<ChannelStripPanel> (this, &session.model());
    masterPanel = std::make_unique<MasterSectionPanel> (this, &session.model());
    setupPanel = std::make_unique<SetupPanel> (this, session);

    addAndMakeVisible (*channelPanel);
    addAndMakeVisible (*masterPanel);
    addAndMakeVisible (*setupPanel);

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

void MainScreen::paint (juce::Graphics& g)
{
    // The image cache decodes the embedded picture once and keeps it keyed by its data.
    background = juce::ImageCache::getFromMemory (BinaryData::ZAR_png, BinaryData::ZAR_pngSize);
    g.drawImageAt (background, 0, backgroundTop);
}
