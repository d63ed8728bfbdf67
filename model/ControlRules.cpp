/*
 * Carries out the front panel's editing rules on a RackModel. Setters check first, through
 * refusal, requiredSwitchValue or isLockedPhantom, and write through model.user() only when the
 * edit is allowed. The switch rules depend on the channel's current input, read with inputOf.
 * Gains convert between dB and a model step counted from the input's lowest dB.
 */
#include "model/ControlRules.h"

#include "model/FieldText.h"

#include <cmath>

namespace ControlRules
{
    namespace
    {
        // Indexed by Input (mic, line, di), so its order must follow that enum.
        constexpr int gainBases[inputCount] = { Param::micGain, Param::lineGain, Param::diGain };

        constexpr int routingOfStep[headphoneSteps] = { 0, 1, 2, 3, 4, 8, 12, 16, 32, 48, 64, 128, 192, 256, 1024 };

        const char* const phantomLockedText = "phantom is locked off on this channel (no phantom)";

        bool isOfKind (int parameter, int kindBase)
        {
            // True for base up to base + channelCount - 1, so each kind's parameters sit one per
            // channel from its base.
            return parameter >= kindBase && parameter < kindBase + channelCount;
        }

        // A switch as the rules fix it with the input, else as it stands.
        int switchWith (const RackModel& model, int rack, int parameter, int input)
        {
            return requiredSwitchValue (parameter, input).value_or (model.rack (rack).values[parameter]);
        }
    }

    GainRange gainRange (int input)
    {
        // An input outside 0 .. inputCount - 1 uses the mic gain, so a stray stored input still
        // gets a range.
        const int base = gainBases[juce::isPositiveAndBelow (input, inputCount) ? input : mic];
        const auto range = ParameterTable::of (base).range;
        return { base, range.lowest, range.highest };
    }

    int stepOfDb (int input, double db)
    {
        jassert (isGainDb (db));
        const auto range = gainRange (input);
        // Clamped before rounding, then counted from lowestDb: with a range of 10..60 dB, 23.5 dB
        // rounds to 24 and gives step 14, and 70 dB gives step 50.
        const auto rounded = std::round (juce::jlimit ((double) range.lowestDb, (double) range.highestDb, db));
        return (int) rounded - range.lowestDb;
    }

    int dbOfStep (int input, int step)
    {
        return gainRange (input).lowestDb + step;
    }

    int inputOf (const RackModel& model, int rack, int channel)
    {
        return model.rack (rack).values[Param::inputSelect + channel];
    }

    std::optional<int> requiredSwitchValue (int parameter, int input)
    {
        // Phantom and low impedance are forced off for line and DI; front is forced on only for
        // DI; anything else is left free.
        if ((isOfKind (parameter, Param::phantom) || isOfKind (parameter, Param::lowZ)) && input != mic)
            return 0;

        if (isOfKind (parameter, Param::front) && input == di)
            return 1;

        return std::nullopt;
    }

    bool isPhantomLocked (const RackModel& model, int rack, int channel)
    {
        return model.phantomLocks().isLocked (model.rack (rack).macAddress, channel);
    }

    bool isLockedPhantom (const RackModel& model, int rack, int parameter, int value)
    {
        return isOfKind (parameter, Param::phantom) && value != 0
            && isPhantomLocked (model, rack, RackModel::channelOf (parameter));
    }

    juce::String setPhantomLock (RackModel& model, int rack, int channel, bool locked)
    {
        const auto mac = model.rack (rack).macAddress;

        if (mac.isEmpty())
            return "the rack has no MAC address to keep the lock by";

        model.user().phantomLocks().setLocked (mac, channel, locked);

        // The phantom parameter is written only when it is on, so locking a channel whose phantom
        // is already off writes nothing.
        if (locked && model.rack (rack).values[Param::phantom + channel] != 0)
            model.user().setValue (Param::phantom + channel, 0, rack);

        // The strip draws the lock: the panels hear of it as of any change they show.
        model.user().phantomLocksChanged (rack);
        return {};
    }

    juce::String refusal (const RackModel& model, int rack, int parameter, int value)
    {
        if (isLockedPhantom (model, rack, parameter, value))
            return phantomLockedText;

        // The lock is checked before the input rule, so a locked channel reports the lock even
        // when its input is not mic.
        const auto required = requiredSwitchValue (parameter, inputOf (model, rack, RackModel::channelOf (parameter)));

        if (! required || *required == value)
            return {};

        if (isOfKind (parameter, Param::front))
            return "front stays on with the DI input";

        return juce::String (isOfKind (parameter, Param::phantom) ? "phantom" : "low impedance")
               + " needs the mic input";
    }

    juce::String setSwitch (RackModel& model, int rack, int parameter, int value)
    {
        auto reason = refusal (model, rack, parameter, value);

        if (reason.isEmpty())
            model.user().setValue (parameter, value, rack);

        return reason;
    }

    juce::String toggleSwitch (RackModel& model, int rack, int parameter)
    {
        const auto channel = RackModel::channelOf (parameter);

        // A forced switch is rewritten with its required value instead of toggled, skipping the
        // lock test; only a free switch tests the value the toggle would give, 1 from 0 and 0 from
        // anything else.
        if (const auto required = requiredSwitchValue (parameter, inputOf (model, rack, channel)))
            model.user().setValue (parameter, *required, rack);
        else if (isLockedPhantom (model, rack, parameter, model.rack (rack).values[parameter] == 0 ? 1 : 0))
            return phantomLockedText;
        else
            model.user().toggleValue (parameter, rack);

        return {};
    }

    void setInput (RackModel& model, int rack, int channel, int input)
    {
        // The input and the switches it fixes in one write: the rack gets them in one command.
        const int phantom = Param::phantom + channel, lowZ = Param::lowZ + channel, front = Param::front + channel;
        // Free switches keep their current values through switchWith, so going from mic to line
        // turns phantom and low impedance off but leaves front as it was.
        model.user().setValues ({ { Param::inputSelect + channel, input },
                                  { phantom, switchWith (model, rack, phantom, input) },
                                  { lowZ, switchWith (model, rack, lowZ, input) },
                                  { front, switchWith (model, rack, front, input) } },
                                rack);
    }

    void stepInput (RackModel& model, int rack, int channel)
    {
        // Wraps through inputCount: from DI (2) the next input is (2 + 1) % 3 = 0, mic.
        setInput (model, rack, channel, (inputOf (model, rack, channel) + 1) % inputCount);
    }

    bool isGainDb (double db)
    {
        return std::isfinite (db);
    }

    juce::String setGainDb (RackModel& model, int rack, int channel, double db)
    {
        if (! isGainDb (db))
            return "a gain must be a finite number of dB";

        const int input = inputOf (model, rack, channel);
        // The gain parameter follows the current input, so the same dB sets the mic, line or DI
        // gain of the channel, whichever it has chosen.
        model.user().setValue (gainRange (input).parameterBase + channel, stepOfDb (input, db), rack);
        return {};
    }

    int routingOfHeadphoneStep (int step)
    {
        // A step out of range (a negative one stored earlier) routes nothing.
        return juce::isPositiveAndBelow (step, headphoneSteps) ? routingOfStep[step] : 0;
    }

    void setHeadphoneStep (RackModel& model, int rack, int step)
    {
        model.user().setValue (Param::headphoneSourceStep, step, rack);
        model.user().setValue (Param::headphoneRouting, routingOfHeadphoneStep (step), rack);
    }

    void stepHeadphoneSource (RackModel& model, int rack)
    {
        // The step is read back after cycleValue so the routing word follows whatever step the
        // model stored.
        model.user().cycleValue (Param::headphoneSourceStep, headphoneSteps, rack);
        const int step = model.rack (rack).values[Param::headphoneSourceStep];
        model.user().setValue (Param::headphoneRouting, routingOfHeadphoneStep (step), rack);
    }

    int highestValue (int parameter)
    {
        const auto* row = ParameterTable::rowOf (parameter);
        return row != nullptr ? row->range.highestValue() : -1;
    }

    bool isAcceptedText (const juce::String& text)
    {
        if (! FieldText::isKept (text)
            || ! text.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -_/.*()"))
            return false;

        // Stricter than FieldText::findKey: "Rack " followed by a slot number is refused with or
        // without a blank after it, so "Rack 12" is refused for containing "Rack 1".
        for (int rack = 0; rack < rackSlotCount; ++rack)
            if (text.contains ("Rack " + juce::String (rack)))
                return false;

        return true;
    }
}
