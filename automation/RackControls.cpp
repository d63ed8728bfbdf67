/*
 * Translates OSC control addresses into reads and edits of the rack model. A rack number maps to a
 * model slot and the channel is made zero-based. Each control kind has its own type check and
 * setter, mostly through ControlRules. set returns an empty text when applied and a reason
 * otherwise; get returns the current value in the type OSC sends. valueFromText turns typed text
 * into the var those checks expect.
 */
#include "automation/RackControls.h"

#include "model/ControlRules.h"
#include "model/OutsideText.h"

namespace
{
    using ControlTable::Kind;

    // Gain accepts any number, so an OSC float and an int both work.
    bool isNumber (const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble(); }

    std::optional<int> intIn (const juce::var& v, int lowest, int highest)
    {
        // Only integer vars pass: a float such as 1.0 sent to a switch is refused as a wrong type,
        // not rounded.
        if (! (v.isInt() || v.isInt64()))
            return std::nullopt;

        const auto i = (juce::int64) v;
        // The range is checked on the 64-bit value before narrowing, so a large int64 cannot wrap
        // into range.
        return i >= lowest && i <= highest ? std::optional<int> ((int) i) : std::nullopt;
    }

    std::optional<int> inputOf (const juce::var& v)
    {
        // Names are matched exactly against inputNames; any other value must be an index from 0 to
        // inputCount-1.
        if (v.isString())
        {
            for (int i = 0; i < ControlRules::inputCount; ++i)
                if (v.toString() == ControlRules::inputNames[i])
                    return i;

            return std::nullopt;
        }

        return intIn (v, 0, ControlRules::inputCount - 1);
    }
}

int RackControls::slotOfRack (int rack) const
{
    // Racks count from 1 and the model's buttons from 0, so rack 1 asks for button 0. A negative
    // result means no slot.
    return model.slotOfButton (rack - 1);
}

int RackControls::rackOfSlot (int slot) const
{
    // Returns 0 when no rack maps to the slot, since racks start at 1.
    for (int rack = 1; rack <= ControlTable::rackNumbers; ++rack)
        if (slotOfRack (rack) == slot)
            return rack;

    return 0;
}

juce::String RackControls::set (const ControlTable::Address& address, const juce::var& value)
{
    const auto& control = *address.control;

    // This check comes first, so a read-only control reports read-only even on a disconnected
    // rack.
    if (! control.writable)
        return "read-only";

    const int slot = slotOfRack (address.rack);

    // A rack without a slot, or whose commsConnected value is 0, refuses every edit.
    if (slot < 0 || model.rack (slot).values[Param::commsConnected] == 0)
        return "rack " + juce::String (address.rack) + " is not connected";

    // Channels in addresses count from 1; the setters take them from 0.
    return apply (slot, address.channel - 1, control, value);
}

juce::String RackControls::apply (int slot, int channel, const ControlTable::Control& control, const juce::var& value)
{
    switch (control.kind)
    {
        case Kind::gain:
            if (! isNumber (value))
                return "wrong type: int or float dB";

            return ControlRules::setGainDb (model, slot, channel, (double) value);

        case Kind::input:
            if (const auto input = inputOf (value))
            {
                ControlRules::setInput (model, slot, channel, *input);
                return {};
            }

            return "wrong type: mic, line, di or int 0..2";

        case Kind::channelSwitch:
            // Each channel has its own switch parameter, at control.parameter plus the channel.
            if (const auto on = intIn (value, 0, 1))
                return ControlRules::setSwitch (model, slot, control.parameter + channel, *on);

            return "wrong type: int 0 or 1";

        case Kind::phantomLock:
            if (const auto locked = intIn (value, 0, 1))
                return ControlRules::setPhantomLock (model, slot, channel, *locked != 0);

            return "wrong type: int 0 or 1";

        case Kind::label:
        case Kind::notes:
        {
            if (! value.isString())
                return "wrong type: string";

            // Labels and notes share this text check; only after it does the kind choose which
            // user setter stores the text.
            if (! ControlRules::isAcceptedText (value.toString()))
                return "only letters, digits, blank and - _ / . * ( ) are allowed";

            if (control.kind == Kind::label)
                model.user().setChannelLabel (slot, channel, value.toString());
            else
                model.user().setChannelNotes (slot, channel, value.toString());
            return {};
        }

        case Kind::rackSwitch:
            if (const auto on = intIn (value, 0, 1))
            {
                model.user().setValue (control.parameter, *on, slot);
                return {};
            }

            return "wrong type: int 0 or 1";

        case Kind::headphone:
            if (const auto step = intIn (value, 0, ControlRules::headphoneSteps - 1))
            {
                ControlRules::setHeadphoneStep (model, slot, *step);
                return {};
            }

            return "wrong type: int 0.." + juce::String (ControlRules::headphoneSteps - 1);

        case Kind::routing:
            // The range check bounds the value. The mask test then refuses any bit outside
            // routingBits, even below that bound.
            if (const auto word = intIn (value, 0, ControlRules::routingBits); word && (*word & ~ControlRules::routingBits) == 0)
            {
                model.user().setValue (control.parameter, *word, slot);
                return {};
            }

            return "wrong type: int routing word (bits 0..8 and 10)";

        // These kinds are shown but never set; they fall through to the read-only answer below.
        case Kind::signal:
        case Kind::status:
        case Kind::rackMode:
        case Kind::device:
            break;
    }

    return "read-only";
}

juce::var RackControls::get (const ControlTable::Address& address) const
{
    // A rack without a slot is read through noRack, so a query on it still gets an answer.
    const int found = slotOfRack (address.rack);
    const int slot = found >= 0 ? found : noRack;
    const int channel = address.channel - 1;
    const auto& record = model.rack (slot);
    const auto& control = *address.control;

    switch (control.kind)
    {
        case Kind::gain:
        {
            const int input = ControlRules::inputOf (model, slot, channel);
            // Gain steps are stored per input range, so the current input picks which parameter
            // block holds the step and how the step converts to dB.
            return ControlRules::dbOfStep (input, record.values[ControlRules::gainRange (input).parameterBase + channel]);
        }

        case Kind::input:
        {
            const int input = ControlRules::inputOf (model, slot, channel);
            // An input outside the named range goes out as its number instead of a name.
            return juce::isPositiveAndBelow (input, ControlRules::inputCount) ? juce::var (ControlRules::inputNames[input]) : juce::var (input);
        }

        case Kind::channelSwitch: return (int) record.values[control.parameter + channel];
        case Kind::phantomLock:   return ControlRules::isPhantomLocked (model, slot, channel) ? 1 : 0;
        case Kind::label:         return record.channelLabel[channel];
        case Kind::notes:         return record.channelNotes[channel];
        case Kind::signal:        return model.signalLed (slot, channel);
        case Kind::rackSwitch:
        case Kind::headphone:
        case Kind::routing:
        case Kind::status:        return (int) record.values[control.parameter];
        case Kind::device:        return record.deviceName;

        case Kind::rackMode:
            // Returns 1..3 for the first of the three mode flags that is set, and 0 when none is.
            for (int mode = 0; mode < 3; ++mode)
                if (record.values[Param::rackMode1 + mode] != 0)
                    return mode + 1;

            return 0;
    }

    return {};
}

juce::var RackControls::valueFromText (const ControlTable::Control& control, const juce::String& text)
{
    if (control.kind == Kind::label || control.kind == Kind::notes)
        return text;

    // A leading minus is set aside only for the digit checks; the conversions below still read the
    // whole text.
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

    // A whole number outside the int range stays text, and so a value of the wrong type.
    if (digits.isNotEmpty() && digits.containsOnly ("0123456789"))
    {
        const auto number = OutsideText::wholeNumber (text);
        return number ? juce::var (*number) : juce::var (text);
    }

    // At most one dot, and not a lone dot: "-2.5" becomes -2.5 and ".5" becomes 0.5, while "1.2.3"
    // and "." stay text.
    if (digits.isNotEmpty() && digits.containsOnly ("0123456789.") && digits.indexOfChar ('.') == digits.lastIndexOfChar ('.')
        && digits != ".")
        return text.getDoubleValue();

    // Anything else stays text, which the numeric kinds then refuse as a wrong type.
    return text;
}
