#pragma once

#include "support/ComponentSearch.h"
#include "support/Waits.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// A stand-in for a modal dialog window in headless tests: it holds a content component (not owned),
// is put into the modal state without a desktop window, and records the result that the content ends
// that state with.
class ModalHost : public juce::Component
{
public:
    explicit ModalHost (juce::Component& content)
    {
        setSize (content.getWidth(), content.getHeight());
        addAndMakeVisible (content);
        // Visible before it turns modal, so that the modal manager does not see a hidden component.
        setVisible (true);
        enterModalState (false, juce::ModalCallbackFunction::create ([this] (int r) { result = r; }), false);
    }

    ~ModalHost() override
    {
        removeAllChildren();
    }

    // Lets the message loop run until the modal state has ended.
    std::optional<int> waitForResult()
    {
        runLoopUntil ([this] { return result.has_value(); });
        return result;
    }

    std::optional<int> result;
};
