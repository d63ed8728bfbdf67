#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// One picture of the product: its file name in resources/, its size and how to draw it.
struct Picture
{
    juce::String fileName;
    int width;
    int height;
    std::function<void (juce::Graphics&, int width, int height)> draw;
};

// The front-panel background behind the channel strips and the master section.
std::vector<Picture> frontPanelPictures();
