#pragma once

#include "session/RackSession.h"
#include "web/QrCode.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The browser remote in the Setup dialog: the remembered "Browser remote at start", and while it runs
// its address as text and its two pairing links as QR codes (full control, view only) for a phone's
// camera, with a button that renews the secrets (every paired browser must pair again). Message thread.
class WebRemotePanel : public juce::Component
{
public:
    static constexpr int width = 900;
    static constexpr int height = 170;

    explicit WebRemotePanel (RackSession&);

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    // A QR code drawn in a square, with its caption below.
    struct Code
    {
        std::optional<QrCode::Modules> modules;
        juce::Rectangle<int> bounds;
        juce::String caption;
    };

    void showLinks();
    static void paintCode (juce::Graphics&, const Code&);

    RackSession& session;
    juce::GroupComponent group { "Browser remote", TRANS ("Browser Remote") };
    juce::ToggleButton startToggle { "webToggle" };
    juce::Label statusLabel { "webStatus" };
    juce::TextEditor linkText { "webLink" };
    juce::TextButton renewButton { "Renew" };
    Code controlCode, viewCode;

    JUCE_DECLARE_NON_COPYABLE (WebRemotePanel)
};
