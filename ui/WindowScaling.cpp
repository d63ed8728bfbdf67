/*
 * Keeps the shown percent equal to the desktop's own factor times the framework's global factor.
 * apply divides the wanted percent by the desktop factor, and currentPercent multiplies the two
 * back.
 */
#include "ui/WindowScaling.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace WindowScaling
{
    double desktopFactor()
    {
        auto& desktop = juce::Desktop::getInstance();
        const auto* display = desktop.getDisplays().getPrimaryDisplay();

        if (display == nullptr || display->scale <= 0.0)
            return 1.0;

        // The display's scale includes the global factor set here; without it is the desktop's own.
        return display->scale / (double) desktop.getGlobalScaleFactor();
    }

    void apply (WindowScale::Choice choice)
    {
        const auto desktop = desktopFactor();
        const auto percent = WindowScale::percentFor (choice, desktop);
        // For 150 % on a 200 % desktop, the global factor becomes 150 / (100 × 2) = 0.75.
        juce::Desktop::getInstance().setGlobalScaleFactor ((float) (percent / (100.0 * desktop)));
    }

    int currentPercent()
    {
        return juce::roundToInt (100.0 * desktopFactor() * juce::Desktop::getInstance().getGlobalScaleFactor());
    }
}
