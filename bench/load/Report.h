#pragma once

#include <juce_core/juce_core.h>

#include "ProcessFigures.h"

// What a load run prints: figures against their goals (a missed goal is printed, it does not fail the
// run) and checks of correctness (any failed check makes the run's exit status 1). Each line is printed
// as it comes and again in the summary at the end. Director thread only.
class Report
{
public:
    void section (const juce::String& title);
    void note (const juce::String& text);

    // A figure with its goal; met tells whether the goal holds. Without a goal, just the figure.
    void figure (const juce::String& name, const juce::String& value, const juce::String& goal = {}, bool met = true);
    void check (const juce::String& name, bool passed, const juce::String& detail = {});

    // "p50 x, p99 y, max z (n)" in milliseconds, from seconds or milliseconds.
    static juce::String millis (const ProcessFigures::Summary&, double scaleToMs = 1000.0);

    void printSummary() const;
    bool allChecksPassed() const { return failedChecks == 0; }

private:
    void print (const juce::String& line);

    juce::String currentSection;
    juce::StringArray goalLines;
    juce::StringArray failures;
    int failedChecks = 0;
};
