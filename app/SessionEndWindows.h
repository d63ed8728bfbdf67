#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The end of a Windows session (log-off, shut-down, restart) reaches a window program as messages to
// its top-level windows: WM_QUERYENDSESSION, which the framework answers by asking the application to
// quit, then WM_ENDSESSION, after which the system may end the process at any moment, before that
// quit reaches the message loop. The handler runs inside WM_ENDSESSION, on the message thread, so
// that what must be kept is written before the process can be ended.
namespace SessionEndWindows
{
    // Watches the window (already on the desktop) for the end of the session; once per window.
    void watch (juce::Component& window, std::function<void()> beforeSessionEnds);
}
