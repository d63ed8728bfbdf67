// The user, the rack's worker and a report reader act on one channel value at once. Their operations
// are made of single atomic steps (RackModel::Steps); a small scheduler runs every interleaving of those
// steps and checks that no user change is lost and that no report undoes a pending or in-flight change.
#include "model/RackModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
    constexpr int rack = 2;
    constexpr int parameter = Param::micGain + 3;
    const int flagSlot = RackModel::flagSlotOf (parameter);

    // What the rack was sent and what the model went through, as the schedule ran.
    struct World
    {
        RackModel model;
        std::vector<int> sent;                 // the value each command carried, in order
        int userStepsDone = 0;
        bool userChangeDelivered = false;      // a command carrying the user's value was sent after
                                               // the user's last step, and its claim was released
        std::string violation;
    };

    // One actor: a fixed list of steps, some of which may end the actor early.
    struct Actor
    {
        std::vector<std::function<bool (World&)>> steps;   // false: the actor has nothing more to do
        size_t next = 0;
        bool finished = false;

        bool canStep() const { return ! finished && next < steps.size(); }

        void step (World& world)
        {
            if (! steps[next++] (world))
                finished = true;
        }
    };

    struct Scenario
    {
        const char* name;
        int startValue;       // what the model holds before anything happens
        bool startPending;    // an earlier change of the channel is still waiting to be sent
        int userValue;
        int reportedValue;
        int workerPasses;     // claim-read-send-release passes inside the schedule
    };

    Actor user (const Scenario& s)
    {
        Actor a;
        a.steps = {
            [] (World& w) { RackModel::Steps::userBegins (w.model, rack, flagSlot); ++w.userStepsDone; return true; },
            [v = s.userValue] (World& w) { RackModel::Steps::userStores (w.model, parameter, v, rack); ++w.userStepsDone; return true; },
            [] (World& w) { RackModel::Steps::userMarks (w.model, rack, flagSlot); ++w.userStepsDone; return true; },
        };
        return a;
    }

    // One pass of the worker: its claim fails when nothing is pending, which ends the actor.
    void addWorkerPass (Actor& a, const Scenario& s, std::shared_ptr<int> value, std::shared_ptr<bool> afterUser)
    {
        a.steps.push_back ([afterUser] (World& w) {
            *afterUser = w.userStepsDone == 3;
            return RackModel::Steps::workerClaims (w.model, rack, flagSlot);
        });
        a.steps.push_back ([value] (World& w) { *value = RackModel::Steps::workerReads (w.model, rack, parameter); return true; });
        a.steps.push_back ([value] (World& w) { w.sent.push_back (*value); return true; });
        a.steps.push_back ([value, afterUser, v = s.userValue] (World& w) {
            RackModel::Steps::workerReleases (w.model, rack, flagSlot);
            if (*afterUser && *value == v)
                w.userChangeDelivered = true;
            return true;
        });
    }

    Actor worker (const Scenario& s)
    {
        Actor a;
        for (int pass = 0; pass < s.workerPasses; ++pass)
            addWorkerPass (a, s, std::make_shared<int> (0), std::make_shared<bool> (false));
        return a;
    }

    Actor reportReader (const Scenario& s)
    {
        auto seen = std::make_shared<ModelValue::Snapshot> (0);
        Actor a;
        a.steps = {
            [seen] (World& w) { *seen = RackModel::Steps::reportReads (w.model, rack, parameter); return true; },
            [] (World& w) { return ! RackModel::Steps::reportFindsChangePending (w.model, rack, parameter); },
            [seen, v = s.reportedValue] (World& w) {
                // Once the user's value is stored it must not be replaced until a command carrying it
                // has gone out after the user's last step.
                const bool userChangeOpen = w.userStepsDone >= 2 && ! w.userChangeDelivered;
                if (RackModel::Steps::reportReplaces (w.model, rack, parameter, *seen, v) && userChangeOpen)
                    w.violation = "a report replaced the value while the user's change was pending or in flight";
                return true;
            },
        };
        return a;
    }

    // After the schedule: the worker keeps sending while anything is pending, as its next ticks would.
    void drain (World& w, int userValue)
    {
        auto workerSide = w.model.worker (rack);

        for (int round = 0; round < 10; ++round)
        {
            const auto claimed = workerSide.claimChange();
            if (! claimed)
                return;

            const bool afterUser = w.userStepsDone == 3;
            const int value = RackModel::Steps::workerReads (w.model, rack, parameter);
            w.sent.push_back (value);
            workerSide.releaseChange (*claimed);
            w.userChangeDelivered = w.userChangeDelivered || (afterUser && value == userValue);
        }

        w.violation = "the worker never ran out of pending changes";
    }

    struct Outcome
    {
        long schedules = 0;
        std::vector<std::string> failures;
    };

    // Runs one schedule (the actor of each step: 0 user, 1 worker, 2 report reader) on a fresh world.
    // An actor that ended early skips its remaining steps.
    void replay (const Scenario& s, const std::vector<int>& order, Outcome& outcome)
    {
        ++outcome.schedules;
        World w;
        w.model.user().selectRack (rack);
        w.model.reports (rack).applyReported (parameter, s.startValue);
        if (s.startPending)
            w.model.user().requestSend (rack, flagSlot);

        std::vector<Actor> actors { user (s), worker (s), reportReader (s) };
        for (int i : order)
            if (actors[(size_t) i].canStep())
                actors[(size_t) i].step (w);

        if (w.violation.empty())
            drain (w, s.userValue);

        std::string failure = w.violation;
        if (failure.empty() && (w.sent.empty() || w.sent.back() != s.userValue))
            failure = "the last command sent does not carry the user's value";
        if (failure.empty() && ! w.userChangeDelivered)
            failure = "no command carrying the user's value was sent after the change";

        if (! failure.empty() && outcome.failures.size() < 5)
        {
            std::string steps;
            for (int i : order)
                steps += "UWR"[i];
            outcome.failures.push_back (failure + " (steps " + steps + ")");
        }
    }

    // Every order of the actors' steps: each arrangement of the multiset of their step counts.
    void everyOrder (std::vector<size_t>& left, std::vector<int>& order, const std::function<void()>& run)
    {
        bool any = false;

        for (size_t i = 0; i < left.size(); ++i)
        {
            if (left[i] == 0)
                continue;

            any = true;
            --left[i];
            order.push_back ((int) i);
            everyOrder (left, order, run);
            order.pop_back();
            ++left[i];
        }

        if (! any)
            run();
    }
}

TEST (ModelInterleaving, NoUserChangeIsLostAndNoReportUndoesOne)
{
    const Scenario scenarios[] = {
        { "a new value, the rack reports its old one", 5, false, 44, 5, 1 },
        { "the value it already holds, the rack reports another", 5, false, 5, 7, 1 },
        { "an earlier change still pending", 5, true, 44, 9, 1 },
        { "two worker passes under way", 5, true, 44, 9, 2 },
        { "the same value, an earlier change pending, two passes", 5, true, 5, 7, 2 },
    };

    for (const auto& s : scenarios)
    {
        SCOPED_TRACE (s.name);

        std::vector<size_t> left { user (s).steps.size(), worker (s).steps.size(), reportReader (s).steps.size() };
        std::vector<int> order;
        Outcome outcome;
        everyOrder (left, order, [&] { replay (s, order, outcome); });

        EXPECT_GT (outcome.schedules, 1000);
        EXPECT_TRUE (outcome.failures.empty()) << outcome.failures.size() << " failing schedules, e.g. "
                                               << (outcome.failures.empty() ? "" : outcome.failures.front());
    }
}
