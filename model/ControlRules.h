#pragma once

#include "model/RackModel.h"

#include <optional>

// The front panel's rules for editing a rack's controls, in one place for every way of editing them
// (the panels, OSC, the command-line tool):
//   - phantom power and low impedance only with the mic input;
//   - front stays on with the DI input;
//   - choosing an input applies both rules to the channel at once;
//   - a gain is set in dB of the channel's current input, clamped to that input's range and rounded to
//     its 1 dB step (the ranges of ParameterTable), as the readout shows it;
//   - the headphone source button walks fifteen steps, each with its routing word;
//   - labels and notes hold only characters that can never break a store file.
// Edits go through the model's user side (message thread), so they obey its selection guard too.
namespace ControlRules
{
    enum Input { mic = 0, line = 1, di = 2 };
    constexpr int inputCount = ParameterTable::of (Param::inputSelect).range.highestValue() + 1;

    // The inputs as automation and a store's diff name them.
    inline constexpr const char* inputNames[] = { "mic", "line", "di" };
    static_assert (std::size (inputNames) == inputCount);

    // The gain of one input: its parameter base and its range in dB; model value 0 is the lowest.
    struct GainRange
    {
        int parameterBase;
        int lowestDb;
        int highestDb;
    };

    // The range of an input 0..2 (anything else counts as mic, as the panel shows it).
    GainRange gainRange (int input);

    // The model value of a gain in dB, clamped and rounded (halves away from zero), and back. The dB
    // must be a finite number (see isGainDb).
    int stepOfDb (int input, double db);
    int dbOfStep (int input, int step);

    // The input a channel of a rack has chosen now.
    int inputOf (const RackModel&, int rack, int channel);

    // The value a channel switch (parameter phantom, lowZ or front + channel) must keep with the given
    // input, or nothing when the rules leave it free.
    std::optional<int> requiredSwitchValue (int parameter, int input);

    // Why a switch may not take this value: phantom on a locked channel, or a value the channel's current
    // input does not allow ("phantom needs the mic input"); an empty text when it may.
    juce::String refusal (const RackModel&, int rack, int parameter, int value);

    // Whether a channel of a rack is locked against phantom power (by the rack's MAC address).
    bool isPhantomLocked (const RackModel&, int rack, int channel);

    // Whether a write of this value is phantom power turning on for a locked channel: refused from every
    // source, a store load included, and nothing goes to the rack.
    bool isLockedPhantom (const RackModel&, int rack, int parameter, int value);

    // Locks a channel against phantom power, or frees it; a lock turns the channel's phantom power off
    // at once. Returns the refusal for a rack without a MAC address, which has nothing to keep it by.
    juce::String setPhantomLock (RackModel&, int rack, int channel, bool locked);

    // Sets a channel switch (phantom, pad, low Z, phase, front, filter) when the rules allow it;
    // returns the refusal otherwise and changes nothing.
    juce::String setSwitch (RackModel&, int rack, int parameter, int value);

    // The panel's click on a channel switch: toggles it, or, where the rules fix its value, sets that
    // value (and sends it again). Returns the refusal of phantom on a locked channel, changing nothing.
    juce::String toggleSwitch (RackModel&, int rack, int parameter);

    // Chooses a channel's input, or steps it mic -> line -> DI -> mic, and applies the interlock.
    void setInput (RackModel&, int rack, int channel, int input);
    void stepInput (RackModel&, int rack, int channel);

    // Whether a number can stand for a gain in dB: any finite number (it is clamped), but not NaN or an
    // infinity, which no clamp turns into a step.
    bool isGainDb (double db);

    // Sets the gain of the channel's current input from dB; returns the refusal for a number that is
    // no gain (isGainDb) and changes nothing.
    juce::String setGainDb (RackModel&, int rack, int channel, double db);

    // The headphone source: fifteen steps, each with the routing word it sets.
    constexpr int headphoneSteps = ParameterTable::of (Param::headphoneSourceStep).range.highestValue() + 1;
    int routingOfHeadphoneStep (int step);
    void setHeadphoneStep (RackModel&, int rack, int step);
    void stepHeadphoneSource (RackModel&, int rack);

    // The headphone routing word: lamps 0..3 two bits each (0..7), lamps 4 and 5 one bit each (8, 10).
    constexpr int routingBits = 0x05FF;

    // The largest value a control sent to a rack may hold (the smallest is 0), from its range in
    // ParameterTable: 50, 40 and 30 for the gains, 2 for the input, 1 for the switches, mono and the
    // lock, 14 for the headphone step and 0xFFFF for the routing word (whatever its two bytes carry: a
    // rack may report bits the panel never sets). -1 for the values that are never sent (status).
    int highestValue (int parameter);

    // Whether a channel label or notes text may be stored: letters, digits, blank and - _ / . * ( ),
    // and none of the texts that begin a store file's keys ("Rack 0" .. "Rack 7"); and a text the
    // files keep whole (FieldText::isKept).
    bool isAcceptedText (const juce::String&);
}
