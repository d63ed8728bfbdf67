#pragma once

#include <juce_core/juce_core.h>

// One control of the front panel: its identifier, display name and knob resolution. The panels read
// only the display name (component name, tooltip) and, for the gain knobs, the step count.
struct ParameterDescriptor
{
    ParameterDescriptor() = default;
    ParameterDescriptor (juce::String identifierToUse, juce::String nameToUse,
                         float minimumValue, float maximumValue, float defaultValueToUse, float stepCount)
        : identifier (std::move (identifierToUse)), name (std::move (nameToUse)),
          minimum (minimumValue), maximum (maximumValue), defaultValue (defaultValueToUse), steps (stepCount)
    {
    }

    juce::String identifier;
    juce::String name;
    bool flagA = false;
    float minimum = 0.0f;
    float maximum = 0.1f;
    float defaultValue = 0.0f;
    juce::StringArray labels;
    bool flagB = false;
    float steps = 512.0f;
    bool flagC = true;
};

// Rows for parameter indices 0..91, built once on first use.
constexpr int parameterTableSize = 92;
const juce::Array<ParameterDescriptor>& parameterTable();

// The row of a parameter index, or nullptr for an index without a row (92..94 and outside).
const ParameterDescriptor* parameterDescriptor (int index);
