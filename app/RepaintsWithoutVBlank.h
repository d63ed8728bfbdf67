#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// On Windows the framework hands a window's repaints to the system only when DXGI signals the
// vertical blank of the window's monitor. Where DXGI finds no output for that monitor (Wine on a
// virtual X display, some remote sessions) no blank ever comes and windows would never be redrawn
// after their first paint. Until the main window's first blank arrives, a 60 Hz timer on the message
// thread hands every window's pending repaints over, as the framework's own timer does on Linux.
class RepaintsWithoutVBlank : private juce::Timer, private juce::ComponentPeer::VBlankListener
{
public:
    explicit RepaintsWithoutVBlank (juce::ComponentPeer& mainWindowPeer) : peer (mainWindowPeer)
    {
        peer.addVBlankListener (this);
        startTimerHz (60);
    }

    ~RepaintsWithoutVBlank() override { peer.removeVBlankListener (this); }

private:
    void onVBlank() override { stopTimer(); }

    void timerCallback() override
    {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            juce::ComponentPeer::getPeer (i)->performAnyPendingRepaintsNow();
    }

    juce::ComponentPeer& peer;
};
