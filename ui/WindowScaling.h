#pragma once

#include "startup/WindowScale.h"

// Shows every window of the application at one of the offered scales. The desktop already scales
// windows by its own factor (a high-density screen's 200 %, say); the framework's global scale
// factor is set so that the two together give the chosen percent. Message thread only.
namespace WindowScaling
{
    // The desktop's own factor for the main display (1.0 where the framework knows of no display).
    double desktopFactor();

    // Shows the windows at the percent: the choice, or the offered scale nearest to the desktop's.
    void apply (WindowScale::Choice choice);

    // The percent the windows are shown at now.
    int currentPercent();
}
