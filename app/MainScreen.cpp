#include "app/MainScreen.h"

#include <BinaryData.h>

MainScreen::MainScreen()
    : model (std::make_unique<RackModel>())
{
    channelPanel = std::make_unique<MicScreen> (this, model.get());
    masterPanel = std::make_unique<MasterScreen> (this, model.get());

    // Becoming visible starts each panel's refresh timer.
    addAndMakeVisible (*channelPanel);
    addAndMakeVisible (*masterPanel);

    setSize (width, height);
}

MainScreen::~MainScreen()
{
    background = {};
    masterPanel.reset();
    channelPanel.reset();
    model.reset();
}

void MainScreen::resized()
{
    channelPanel->setBounds (0, backgroundTop, 1000, 217);
    masterPanel->setBounds (1000, backgroundTop, 182, 217);
}

void MainScreen::paint (juce::Graphics& g)
{
    // The image cache decodes the embedded picture once and keeps it keyed by its data.
    background = juce::ImageCache::getFromMemory (BinaryData::ZAR_png, BinaryData::ZAR_pngSize);
    g.drawImageAt (background, 0, backgroundTop);
}
