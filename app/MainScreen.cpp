#include "app/MainScreen.h"

#include <BinaryData.h>

MainScreen::MainScreen()
    : model (std::make_unique<RackModel>())
{
    setSize (width, height);
}

MainScreen::~MainScreen()
{
    background = {};
    model.reset();
}

void MainScreen::resized()
{
}

void MainScreen::paint (juce::Graphics& g)
{
    // The image cache decodes the embedded picture once and keeps it keyed by its data.
    background = juce::ImageCache::getFromMemory (BinaryData::ZAR_png, BinaryData::ZAR_pngSize);
    g.drawImageAt (background, 0, backgroundTop);
}
