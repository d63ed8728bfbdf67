#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <type_traits>
#include <utility>

// Why an operation failed, in words fit for a log line ("192.168.1.20 refused the connection").
struct Failure
{
    juce::String reason;
};

// One line on stderr, "Tarn2260ZARapp: <what>: <reason>", for a failure that nobody can act on at the
// place where it happens but that must not pass without a word.
void logFailure (const juce::String& what, const juce::String& reason);

// What an operation produces when it produces nothing but may still fail.
struct Done
{
};

// The core's one way to fail: an operation that may fail returns its value, or the Failure that
// stopped it. Outcome<> is the outcome of an operation with no value; `return {};` is its success.
//
//     if (const auto sent = link.send (bytes); ! sent)
//         log (sent.reason());
template <typename Value = Done>
class [[nodiscard]] Outcome
{
public:
    Outcome() requires std::is_same_v<Value, Done> : value (Done {}) {}
    Outcome (Value result) : value (std::move (result)) {}
    Outcome (Failure failure) : reasonText (std::move (failure.reason)) {}

    bool ok() const { return value.has_value(); }
    explicit operator bool() const { return ok(); }

    // The value; only of an outcome that is ok.
    const Value& operator*() const { jassert (ok()); return *value; }
    Value& operator*() { jassert (ok()); return *value; }
    const Value* operator->() const { jassert (ok()); return &*value; }

    // Why it failed; empty when it did not.
    const juce::String& reason() const { return reasonText; }

    // The same failure, for an operation that passes it on with another value type.
    Failure failure() const { jassert (! ok()); return { reasonText }; }

    // Logs a failure (logFailure); nothing when ok.
    void logIfFailed (const juce::String& what) const
    {
        if (! ok())
            logFailure (what, reasonText);
    }

private:
    std::optional<Value> value;
    juce::String reasonText;
};
