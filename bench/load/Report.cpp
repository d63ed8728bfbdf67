/*
 * Prints each section, note, figure and check line as soon as it comes. Goal lines and failed
 * checks are also kept, prefixed with the current section, for printSummary; the failed-check
 * count drives allChecksPassed.
 */
#include "Report.h"

#include <cstdio>

void Report::print (const juce::String& line)
{
    std::printf ("%s\n", line.toRawUTF8());
    // Flushed each time so the lines show up as they happen even when stdout is piped.
    std::fflush (stdout);
}

void Report::section (const juce::String& title)
{
    currentSection = title;
    print ("\n== " + title);
}

void Report::note (const juce::String& text)
{
    print ("   " + text);
}

void Report::figure (const juce::String& name, const juce::String& value, const juce::String& goal, bool met)
{
    auto line = name + ": " + value;

    // A figure without a goal is only printed; met is ignored and the line is kept out of the
    // summary.
    if (goal.isNotEmpty())
    {
        line << "  [goal " << goal << ": " << (met ? "met" : "MISSED") << "]";
        goalLines.add (currentSection + " / " + line);
    }

    print ("   " + line);
}

void Report::check (const juce::String& name, bool passed, const juce::String& detail)
{
    // "ok" is padded to the width of "FAILED" so that check names line up.
    auto line = juce::String (passed ? "ok    " : "FAILED") + " " + name;
    if (detail.isNotEmpty())
        line << " (" << detail << ")";

    if (! passed)
    {
        ++failedChecks;
        failures.add (currentSection + " / " + line);
    }

    print ("   " + line);
}

juce::String Report::millis (const ProcessFigures::Summary& s, double scaleToMs)
{
    // With the default scale, a p50 of 0.0021 s prints as "p50 2.10 ms".
    return juce::String::formatted ("p50 %.2f ms, p99 %.2f ms, max %.2f ms (%d)", s.p50 * scaleToMs, s.p99 * scaleToMs,
                                    s.max * scaleToMs, (int) s.count);
}

void Report::printSummary() const
{
    std::printf ("\n== Summary: goals\n");
    for (const auto& line : goalLines)
        std::printf ("   %s\n", line.toRawUTF8());

    std::printf ("\n== Summary: checks: %s\n", failedChecks == 0 ? "all passed" : "SOME FAILED");
    for (const auto& line : failures)
        std::printf ("   %s\n", line.toRawUTF8());

    std::fflush (stdout);
}
