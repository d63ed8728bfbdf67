#pragma once

#include "model/ModelValue.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

// The states of a change flag: nothing to send; a change waits to be sent; the slot's worker builds and
// sends the command of that entry; the user is writing a value of it.
constexpr std::uint8_t noChange = 0;
constexpr std::uint8_t changePending = 1;
constexpr std::uint8_t changeBeingSent = 2;
constexpr std::uint8_t changeBeingEdited = 3;

// The single atomic steps of which the user's edit, the worker's send and a report's application are
// made, on the cells of one flag slot (a channel, or the rack-wide settings) of one rack. Written once:
// the model runs them on its atomics (RackModel::Cells), and the interleaving test runs the very same
// code on simulated atomics that may show a thread any value the memory model allows.
//
// Cells gives, as references to atomics with the interface of std::atomic:
//   flag()              the change flag (std::uint8_t): noChange .. changeBeingEdited;
//   value (parameter)   a value word (ModelValue::Snapshot): the edit count and the value;
//   unconfirmed()       whether a command sent for the flag slot is not yet known to have reached the
//                       rack, with the number of reports of the flag slot the rack sends before it takes
//                       that command (see unconfirmedWord).
//
// The order of the steps, and the memory order of each access, is what keeps a user's change from
// being lost (RackModel describes the rules). Each operation below lists its steps in order, once: the
// model runs the list through (run), the test one step at a time.
enum class StepResult
{
    next,     // go on with the next step
    again,    // take this step once more (one store per value of an edit)
    stop      // the operation ends here
};

// Runs an operation's steps in order; false when a step ended it early.
template <typename Operation>
bool run (Operation& operation)
{
    constexpr auto steps = Operation::steps();

    for (std::size_t i = 0; i < steps.size();)
    {
        switch ((operation.*steps[i])())
        {
            case StepResult::next:  ++i; break;
            case StepResult::again: break;
            case StepResult::stop:  return false;
        }
    }

    return true;
}

template <typename Cells>
struct ChangeSteps
{
    using Snapshot = ModelValue::Snapshot;

    // The unconfirmed word: bit 32 set while a sent command is unconfirmed; the low half is the count of
    // the flag slot's StateReports (on the rack's connection, counted as the model counts them) that
    // the rack sends before it takes the command. A report counted at or after that number was taken
    // after the command.
    static constexpr std::uint64_t confirmed = 0;
    static std::uint64_t unconfirmedWord (std::uint32_t reportsBefore) { return (std::uint64_t { 1 } << 32) | reportsBefore; }
    static bool isUnconfirmed (std::uint64_t word) { return (word >> 32) != 0; }
    static std::uint32_t reportsBefore (std::uint64_t word) { return static_cast<std::uint32_t> (word); }

    //==============================================================================
    // A user's edit (message thread): begin, store each value, mark pending.
    static void userBegins (Cells& c)
    {
        // Relaxed: the value's release store below publishes it.
        c.flag().store (changeBeingEdited, std::memory_order_relaxed);
    }

    static void userStores (Cells& c, int parameter, int value)
    {
        // Only the message thread raises the edit count, so nothing comes between the load and the
        // store. Release: a report that reads this value also sees the flag set before it.
        auto& word = c.value (parameter);
        const auto edits = (word.load (std::memory_order_relaxed) >> 32) + 1;
        word.store (ModelValue::pack (edits, value), std::memory_order_release);
    }

    static void userMarks (Cells& c)
    {
        // Release: a worker that claims the change reads at least the values stored before this.
        c.flag().store (changePending, std::memory_order_release);
    }

    // A send asked for by a thread that stores no value (the worker's push of the rack-wide settings,
    // its resend after a reconnect): only a clear flag is marked; a flag in any other state already
    // has a send coming. Release: the worker that claims it reads the values as they stand.
    static void markIfClear (Cells& c)
    {
        std::uint8_t expected = noChange;
        c.flag().compare_exchange_strong (expected, changePending, std::memory_order_release, std::memory_order_relaxed);
    }

    //==============================================================================
    // The worker: claim, read the values into the command, send, note the command unconfirmed,
    // release.
    static bool workerClaims (Cells& c)
    {
        // A compare-and-swap, so that an edit that begins between a look and the claim is never missed: a
        // change being edited is left alone (its edit marks it pending when done). A flag left "being
        // sent" by a pass that failed half-way is claimed again. Acquire: the values read next are at
        // least those published before the flag was marked.
        auto& flag = c.flag();
        auto seen = flag.load (std::memory_order_relaxed);

        while (seen == changePending || seen == changeBeingSent)
            if (flag.compare_exchange_weak (seen, changeBeingSent, std::memory_order_acquire, std::memory_order_relaxed))
                return true;

        return false;
    }

    // After reading the values: an edit that began after the claim may have been read half-way (its
    // first value new, the next still old). It has marked the flag "being edited" (or pending again),
    // so the command is not sent: the edit's own mark brings the next one, with all of it. Relaxed: it
    // comes after the values' acquire loads, so a value of an edit read there means this load sees
    // the edit's mark.
    static bool workerStillHoldsClaim (Cells& c)
    {
        return c.flag().load (std::memory_order_relaxed) == changeBeingSent;
    }

    // After the send: the command is unconfirmed until a report taken after it. Relaxed: the release of
    // the flag publishes it; until then the claimed flag keeps every report away.
    static void workerNotesUnconfirmed (Cells& c, std::uint32_t reportsBeforeCommand)
    {
        c.unconfirmed().store (unconfirmedWord (reportsBeforeCommand), std::memory_order_relaxed);
    }

    static void workerReleases (Cells& c)
    {
        // An edit made meanwhile has set the flag to pending again: it goes out next. Release: a report
        // that finds the flag clear also finds the command unconfirmed.
        std::uint8_t expected = changeBeingSent;
        c.flag().compare_exchange_strong (expected, noChange, std::memory_order_release, std::memory_order_relaxed);
    }

    // After a reconnect (the reading thread is stopped, the worker is the only thread that notes):
    // whether a command sent on the old connection may not have reached the rack.
    static bool workerFindsUnconfirmed (Cells& c)
    {
        return isUnconfirmed (c.unconfirmed().load (std::memory_order_relaxed));
    }

    //==============================================================================
    // A report's field (the connection's reading thread): read the field, look at the flag, weigh the
    // report against an unconfirmed command, replace the field if it still holds what was read.
    static Snapshot reportReads (Cells& c, int parameter)
    {
        // Acquire: a report that reads a user's value also sees the flag set before it.
        return c.value (parameter).load (std::memory_order_acquire);
    }

    static bool reportFindsChangePending (Cells& c)
    {
        // Acquire: a report that finds the flag released by the worker also sees the command noted
        // unconfirmed before it.
        return c.flag().load (std::memory_order_acquire) != noChange;
    }

    // Whether the report may be applied: always while no command is unconfirmed; a report taken
    // before the unconfirmed command (reportIndex below the count noted) is stale and is not; the first
    // report taken after it confirms the command (the rack's values stand from then on). Relaxed: read
    // after the flag's acquire, which published the note.
    static bool reportWeighs (Cells& c, std::uint32_t reportIndex)
    {
        auto& unconfirmed = c.unconfirmed();
        auto word = unconfirmed.load (std::memory_order_relaxed);

        while (isUnconfirmed (word))
        {
            if (reportIndex < reportsBefore (word))
                return false;

            // A compare-and-swap: a newer command noted meanwhile stays unconfirmed and is weighed again.
            if (unconfirmed.compare_exchange_weak (word, confirmed, std::memory_order_relaxed))
                return true;
        }

        return true;
    }

    static bool reportReplaces (Cells& c, int parameter, Snapshot seen, int value)
    {
        // Stored only if the word still holds what was read: no edit came in between. Relaxed: nothing
        // else is published with it.
        return c.value (parameter).compare_exchange_strong (seen, ModelValue::pack (seen >> 32, value),
                                                             std::memory_order_relaxed);
    }

    //==============================================================================
    // The operations, each with the list of its steps.

    // The user's guarded write of one or more values of the flag slot (message thread).
    struct Edit
    {
        Cells& cells;
        std::span<const std::pair<int, int>> values;   // (parameter, value), at least one
        std::size_t stored = 0;

        StepResult begins() { userBegins (cells); return StepResult::next; }

        StepResult stores()
        {
            const auto& [parameter, value] = values[stored++];
            userStores (cells, parameter, value);
            return stored < values.size() ? StepResult::again : StepResult::next;
        }

        StepResult marks() { userMarks (cells); return StepResult::next; }

        using Step = StepResult (Edit::*)();
        static constexpr std::array<Step, 3> steps() { return { &Edit::begins, &Edit::stores, &Edit::marks }; }
    };

    // A send asked for without a value (one step).
    struct Mark
    {
        Cells& cells;

        StepResult marks() { markIfClear (cells); return StepResult::next; }

        using Step = StepResult (Mark::*)();
        static constexpr std::array<Step, 1> steps() { return { &Mark::marks }; }
    };

    // The worker's send of the flag slot's change: it ends at the claim when none is pending, and
    // before the send when an edit began meanwhile. command.build() reads the values into the command
    // (after the claim) and is false when the command must not be sent, which releases the change
    // unsent; command.send() sends it; reportsBefore is the number of the flag slot's
    // reports the rack sends before it takes the command.
    template <typename Command>
    struct SendChange
    {
        Cells& cells;
        Command& command;
        std::uint32_t reportsBefore;

        StepResult claims() { return workerClaims (cells) ? StepResult::next : StepResult::stop; }
        StepResult builds()
        {
            if (command.build())
                return StepResult::next;

            // A command that must not be sent (a value outside its range): its change ends unsent.
            workerReleases (cells);
            return StepResult::stop;
        }
        StepResult checks() { return workerStillHoldsClaim (cells) ? StepResult::next : StepResult::stop; }
        StepResult sends() { command.send(); return StepResult::next; }
        StepResult notes() { workerNotesUnconfirmed (cells, reportsBefore); return StepResult::next; }
        StepResult releases() { workerReleases (cells); return StepResult::next; }

        using Step = StepResult (SendChange::*)();
        static constexpr std::array<Step, 6> steps()
        {
            return { &SendChange::claims, &SendChange::builds, &SendChange::checks,
                     &SendChange::sends, &SendChange::notes, &SendChange::releases };
        }
    };

    // After a reconnect: the flag slot is sent again when its last command is unconfirmed.
    struct Resend
    {
        Cells& cells;

        StepResult finds() { return workerFindsUnconfirmed (cells) ? StepResult::next : StepResult::stop; }
        StepResult marks() { markIfClear (cells); return StepResult::next; }

        using Step = StepResult (Resend::*)();
        static constexpr std::array<Step, 2> steps() { return { &Resend::finds, &Resend::marks }; }
    };

    // One field of a report (the reading thread): it ends early, and the rest of the report is left
    // out, when a change of the flag slot is pending or the report is stale. changed: the field took
    // the reported value.
    struct ReportField
    {
        Cells& cells;
        int parameter;
        int value;
        std::uint32_t reportIndex;
        Snapshot seen = 0;
        bool changed = false;

        StepResult reads() { seen = reportReads (cells, parameter); return StepResult::next; }
        StepResult looksAtFlag() { return reportFindsChangePending (cells) ? StepResult::stop : StepResult::next; }
        StepResult weighs() { return reportWeighs (cells, reportIndex) ? StepResult::next : StepResult::stop; }

        StepResult replaces()
        {
            // A field that already holds the reported value is left alone: most reports repeat it.
            changed = ModelValue::valueOf (seen) != value && reportReplaces (cells, parameter, seen, value);
            return StepResult::next;
        }

        using Step = StepResult (ReportField::*)();
        static constexpr std::array<Step, 4> steps()
        {
            return { &ReportField::reads, &ReportField::looksAtFlag, &ReportField::weighs, &ReportField::replaces };
        }
    };
};
