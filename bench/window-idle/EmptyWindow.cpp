// The framework's own cost of a window on screen: an application whose only window is empty, of the
// main window's size, doing nothing. window_idle.py measures it beside the real application, so the
// share of the idle CPU that any window of this framework costs is known.

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    class EmptyWindowApplication : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override { return "Empty Window"; }
        const juce::String getApplicationVersion() override { return "1"; }

        void initialise (const juce::String&) override
        {
            window = std::make_unique<juce::DocumentWindow> ("Empty Window", juce::Colours::black,
                                                             juce::DocumentWindow::closeButton);
            window->setUsingNativeTitleBar (true);
            window->setContentOwned (new juce::Component(), false);
            window->getContentComponent()->setSize (1185, 338);
            window->setVisible (true);
        }

        void shutdown() override { window = nullptr; }

    private:
        std::unique_ptr<juce::DocumentWindow> window;
    };
}

START_JUCE_APPLICATION (EmptyWindowApplication)
