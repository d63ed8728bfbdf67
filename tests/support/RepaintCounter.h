#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Counts the repaint requests that reach a component from itself or from any visible component
// inside it. It hooks the component's image cache, so while it is installed the component draws
// nothing: it serves for counting only.
class RepaintCounter
{
public:
    explicit RepaintCounter (juce::Component& componentToWatch) : component (componentToWatch)
    {
        component.setCachedComponentImage (new Probe (requests));
    }

    ~RepaintCounter() { component.setCachedComponentImage (nullptr); }

    int count() const { return requests; }
    void reset() { requests = 0; }

private:
    struct Probe : juce::CachedComponentImage
    {
        explicit Probe (int& counter) : count (counter) {}

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
        void releaseResources() override {}

        int& count;
    };

    juce::Component& component;
    int requests = 0;

    JUCE_DECLARE_NON_COPYABLE (RepaintCounter)
};
