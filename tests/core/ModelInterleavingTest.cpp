// The user, the rack's worker and the report reader act on one flag slot at once. Their operations are
// the model's own step lists (ChangeSteps), run here on simulated atomics one step at a time: every
// order of the threads' steps is tried, and every value a load may return under the C++ memory model
// (a relaxed or acquire load may still see an older store unless a release it synchronized with, or
// its own earlier reads, rule that out). A small rack at the other end takes the commands and answers
// with reports, some of them stale. The test checks that no report undoes a user's change and that the
// rack ends with the user's values.
#include "model/ChangeSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
    //==============================================================================
    // Depth-first over every run: each run repeats the choices of the last one up to its last choice
    // with alternatives left, and takes the next alternative there.
    class Explorer
    {
    public:
        int choose (int options)
        {
            if (options <= 1)
                return 0;

            if (depth < path.size())
                return path[depth++].taken;

            path.push_back ({ 0, options });
            ++depth;
            return 0;
        }

        bool nextRun()
        {
            depth = 0;

            while (! path.empty() && path.back().taken + 1 >= path.back().options)
                path.pop_back();

            if (path.empty())
                return false;

            ++path.back().taken;
            return true;
        }

    private:
        struct Choice
        {
            int taken, options;
        };

        std::vector<Choice> path;
        size_t depth = 0;
    };

    //==============================================================================
    // A memory of a few atomic locations, each with the list of its stores in modification order.
    // Each thread has a view: per location, the oldest store it may still read. A load picks any store
    // from there on (a choice); an acquire load of a store made with release (or of a read-modify-write
    // continuing one) takes in the storing thread's view. A read-modify-write reads the newest store.
    constexpr int maxLocations = 6;
    constexpr int maxThreads = 4;
    using View = std::array<int, maxLocations>;

    void join (View& into, const View& other)
    {
        for (size_t i = 0; i < into.size(); ++i)
            into[i] = std::max (into[i], other[i]);
    }

    bool acquires (std::memory_order o)
    {
        return o == std::memory_order_acquire || o == std::memory_order_acq_rel || o == std::memory_order_seq_cst
            || o == std::memory_order_consume;
    }

    bool releases (std::memory_order o)
    {
        return o == std::memory_order_release || o == std::memory_order_acq_rel || o == std::memory_order_seq_cst;
    }

    struct Memory
    {
        Explorer& explorer;
        int thread = 0;
        int locations = 0;
        bool newestOnly = false;   // after the schedule: every thread in time sees the newest stores
        std::array<View, maxThreads> views {};

        View& view() { return views[(size_t) thread]; }
    };

    template <typename T>
    class Atomic
    {
    public:
        Atomic (Memory& m, T initial) : memory (m), id ((size_t) m.locations++)
        {
            stores.push_back ({ initial, {}, false });
        }

        T load (std::memory_order order) const
        {
            auto& view = memory.view();
            const int oldest = view[id];
            const int newest = (int) stores.size() - 1;
            const int pick = memory.newestOnly ? newest : newest - memory.explorer.choose (newest - oldest + 1);
            return read (pick, order);
        }

        void store (T value, std::memory_order order)
        {
            write (value, order, std::nullopt);
        }

        bool compare_exchange_strong (T& expected, T desired, std::memory_order success, std::memory_order failure)
        {
            const int newest = (int) stores.size() - 1;
            const bool equal = stores[(size_t) newest].value == expected;
            const T seen = read (newest, equal ? success : failure);

            if (! equal)
            {
                expected = seen;
                return false;
            }

            // The new store continues a release sequence headed by the store it read.
            const auto& continued = stores[(size_t) newest];
            write (desired, success, continued.released ? std::optional<View> (continued.view) : std::nullopt);
            return true;
        }

        bool compare_exchange_strong (T& expected, T desired, std::memory_order order)
        {
            return compare_exchange_strong (expected, desired, order, order == std::memory_order_acq_rel ? std::memory_order_acquire
                                                                     : order == std::memory_order_release ? std::memory_order_relaxed
                                                                                                          : order);
        }

        // No spurious failures: a loop around a weak one gets the same outcome in more steps.
        bool compare_exchange_weak (T& expected, T desired, std::memory_order success, std::memory_order failure)
        {
            return compare_exchange_strong (expected, desired, success, failure);
        }

        bool compare_exchange_weak (T& expected, T desired, std::memory_order order)
        {
            return compare_exchange_strong (expected, desired, order);
        }

        T newest() const { return stores.back().value; }

    private:
        struct Store
        {
            T value;
            View view;
            bool released;
        };

        T read (int pick, std::memory_order order) const
        {
            auto& view = memory.view();
            view[id] = std::max (view[id], pick);
            const auto& s = stores[(size_t) pick];

            if (acquires (order) && s.released)
                join (view, s.view);

            return s.value;
        }

        void write (T value, std::memory_order order, std::optional<View> continued)
        {
            auto& view = memory.view();
            view[id] = (int) stores.size();
            Store s { value, view, releases (order) };

            if (continued)
            {
                if (s.released)
                    join (s.view, *continued);
                else
                    s.view = *continued;

                s.released = true;
            }

            stores.push_back (s);
        }

        Memory& memory;
        const size_t id;
        mutable std::vector<Store> stores;
    };

    //==============================================================================
    // The fields of the flag slot: a channel's mic gain and phantom power.
    constexpr int gain = 3;
    constexpr int phantom = 27;

    struct Cells
    {
        Atomic<std::uint8_t> flagCell;
        Atomic<ModelValue::Snapshot> gainCell, phantomCell;
        Atomic<std::uint64_t> unconfirmedCell;

        Atomic<std::uint8_t>& flag() { return flagCell; }
        Atomic<ModelValue::Snapshot>& value (int parameter) { return parameter == gain ? gainCell : phantomCell; }
        Atomic<std::uint64_t>& unconfirmed() { return unconfirmedCell; }
    };

    using Steps = ChangeSteps<Cells>;

    enum Thread
    {
        userThread,
        workerThread,
        readerThread,
        settingUp
    };

    // A report as the rack made it: the values, and what its thread had seen (the network orders the
    // report after everything before its making).
    struct Report
    {
        int gainValue, phantomValue;
        View made;
    };

    struct Scenario;

    // Everything of one run.
    struct World
    {
        explicit World (Explorer& e, int startGain, int startPhantom)
            : memory { e },
              cells { { memory, noChange },
                      { memory, ModelValue::pack (0, startGain) },
                      { memory, ModelValue::pack (0, startPhantom) },
                      { memory, Steps::confirmed } },
              rackGain (startGain), rackPhantom (startPhantom)
        {
        }

        Memory memory;
        Cells cells;

        // The rack: its values and the reports on their way (in order). linkUp false: commands are lost.
        int rackGain, rackPhantom;
        std::deque<Report> reportsOnTheirWay;
        bool linkUp = true;

        std::uint32_t reportsApplied = 0;          // the reader's count
        std::uint32_t reportsExpected = 0;         // the worker's count
        bool readerBetweenReports = true;

        // What the user set, and which of the values the model now shows as the user's.
        std::optional<int> userGain, userPhantom;
        bool userStarted = false;
        std::string violation;

        void rackMakesReport()
        {
            reportsOnTheirWay.push_back ({ rackGain, rackPhantom, memory.view() });
        }
    };

    //==============================================================================
    // One thread's work: a list of tasks, each taken one step at a time.
    struct Task
    {
        virtual ~Task() = default;
        virtual bool ready (const World&) const { return true; }
        virtual bool step (World&) = 0;   // false: the task is done
    };

    // One of the model's operations, made when its first step is due, run one step at a time.
    template <typename Operation>
    struct OperationTask : Task
    {
        std::function<Operation (World&)> make;
        std::function<void (World&, const Operation&)> afterStep;
        std::optional<Operation> operation;
        size_t next = 0;

        bool step (World& w) override
        {
            if (! operation)
                operation.emplace (make (w));

            constexpr auto steps = Operation::steps();
            const auto result = ((*operation).*steps[next])();

            if (afterStep)
                afterStep (w, *operation);

            if (result == StepResult::next)
                ++next;

            return result != StepResult::stop && next < steps.size();
        }
    };

    // A plain step of the test's own (the rack, the connection).
    struct ActionTask : Task
    {
        std::function<void (World&)> act;
        std::function<bool (const World&)> when;

        bool ready (const World& w) const override { return ! when || when (w); }
        bool step (World& w) override { act (w); return false; }
    };

    struct Actor
    {
        Thread thread;
        std::vector<std::unique_ptr<Task>> tasks;
        size_t next = 0;

        bool canStep (const World& w) const { return next < tasks.size() && tasks[next]->ready (w); }

        void step (World& w)
        {
            w.memory.thread = thread;

            if (! tasks[next]->step (w))
                ++next;
        }
    };

    //==============================================================================
    using Values = std::vector<std::pair<int, int>>;

    // The user's setValues. The model shows each value as the user's from its store on.
    std::unique_ptr<Task> userEdit (Values values)
    {
        auto task = std::make_unique<OperationTask<Steps::Edit>>();
        auto list = std::make_shared<Values> (std::move (values));

        task->make = [list] (World& w) { return Steps::Edit { w.cells, { list->data(), list->size() } }; };
        task->afterStep = [list] (World& w, const Steps::Edit& edit) {
            for (size_t i = 0; i < edit.stored; ++i)
                ((*list)[i].first == gain ? w.userGain : w.userPhantom) = (*list)[i].second;
        };
        return task;
    }

    // The worker's command: built from the values (read after its claim), then sent. The rack, when
    // the link is up, takes it and answers with a report.
    struct Command
    {
        World* w = nullptr;
        int sentGain = 0, sentPhantom = 0;

        // The worker reads each value as ModelValue::snapshot does (acquire).
        static int workerReads (Cells& c, int parameter)
        {
            return ModelValue::valueOf (c.value (parameter).load (std::memory_order_acquire));
        }

        bool build()
        {
            sentGain = workerReads (w->cells, gain);
            sentPhantom = workerReads (w->cells, phantom);
            return true;
        }

        void send()
        {
            // A command carries a setValues whole or not at all.
            if (w->userGain && w->userPhantom && (sentGain == *w->userGain) != (sentPhantom == *w->userPhantom))
                w->violation = "a command carried part of an edit";

            ++w->reportsExpected;

            if (! w->linkUp)
                return;

            w->rackGain = sentGain;
            w->rackPhantom = sentPhantom;
            w->rackMakesReport();
        }
    };

    using SendChange = Steps::SendChange<Command>;

    struct SendTask : OperationTask<SendChange>
    {
        Command command;
    };

    std::unique_ptr<Task> workerSend()
    {
        auto task = std::make_unique<SendTask>();
        task->make = [t = task.get()] (World& w) {
            t->command.w = &w;
            return SendChange { w.cells, t->command, w.reportsExpected };
        };
        return task;
    }

    std::unique_ptr<Task> workerMarks()
    {
        auto task = std::make_unique<OperationTask<Steps::Mark>>();
        task->make = [] (World& w) { return Steps::Mark { w.cells }; };
        return task;
    }

    std::unique_ptr<Task> action (std::function<void (World&)> act, std::function<bool (const World&)> when = {})
    {
        auto task = std::make_unique<ActionTask>();
        task->act = std::move (act);
        task->when = std::move (when);
        return task;
    }

    // The link returns: the worker disconnects (which waits for the reader to finish its report; the
    // old connection's reports still on their way are gone), counts from the reader's count, marks the
    // unconfirmed change again, and starts the new connection (the rack answers the start).
    void addReconnect (Actor& worker)
    {
        worker.tasks.push_back (action ([] (World& w) {
            w.reportsOnTheirWay.clear();
            w.reportsExpected = w.reportsApplied;
            w.linkUp = true;
        }, [] (const World& w) { return w.readerBetweenReports; }));

        auto resend = std::make_unique<OperationTask<Steps::Resend>>();
        resend->make = [] (World& w) { return Steps::Resend { w.cells }; };
        worker.tasks.push_back (std::move (resend));

        worker.tasks.push_back (action ([] (World& w) {
            ++w.reportsExpected;
            w.rackMakesReport();
        }));
    }

    // The reader applies the next report on its way, field by field; the report ends at a field that
    // stops. A field the user has set must never take another value from a report.
    struct ReportTask : Task
    {
        std::vector<int> fields;
        std::optional<Report> report;
        std::optional<OperationTask<Steps::ReportField>> field;
        size_t nextField = 0;

        explicit ReportTask (std::vector<int> f) : fields (std::move (f)) {}

        bool ready (const World& w) const override { return report || ! w.reportsOnTheirWay.empty(); }

        void startField()
        {
            field.emplace();
            const int parameter = fields[nextField++];
            const int value = parameter == gain ? report->gainValue : report->phantomValue;
            field->make = [parameter, value] (World& world) {
                return Steps::ReportField { world.cells, parameter, value, world.reportsApplied };
            };
            field->afterStep = [] (World& world, const Steps::ReportField& f) {
                const auto& user = f.parameter == gain ? world.userGain : world.userPhantom;
                if (f.changed && user && f.value != *user)
                    world.violation = "a report undid the user's change";
            };
        }

        bool step (World& w) override
        {
            if (! report)
            {
                report = w.reportsOnTheirWay.front();
                w.reportsOnTheirWay.pop_front();
                w.readerBetweenReports = false;
                join (w.memory.view(), report->made);
                startField();
            }

            if (field->step (w))
                return true;

            const bool stopped = field->operation && field->next < Steps::ReportField::steps().size();

            if (! stopped && nextField < fields.size())
            {
                startField();
                return true;
            }

            ++w.reportsApplied;
            w.readerBetweenReports = true;
            return false;
        }
    };

    std::unique_ptr<Task> report (std::vector<int> fields)
    {
        return std::make_unique<ReportTask> (std::move (fields));
    }

    //==============================================================================
    struct Scenario
    {
        const char* name;
        std::function<void (World&)> setUp;     // on the setting-up thread, before the others start
        std::function<std::vector<Actor>()> actors;
    };

    // After the schedule, as the threads go on: reports are applied, pending changes sent, and an
    // unconfirmed change polled for, until all is quiet. Every thread sees the newest stores by now.
    void settle (World& w, const std::vector<int>& fields)
    {
        w.memory.newestOnly = true;

        for (int round = 0; round < 12; ++round)
        {
            w.memory.thread = readerThread;

            while (! w.reportsOnTheirWay.empty())
            {
                ReportTask task (fields);
                while (task.step (w)) {}
            }

            w.memory.thread = workerThread;
            Command command { &w };
            SendChange sendChange { w.cells, command, w.reportsExpected };

            if (run (sendChange))
                continue;

            if (! Steps::isUnconfirmed (w.cells.unconfirmedCell.newest()))
                return;

            // The once-a-second poll.
            ++w.reportsExpected;
            w.rackMakesReport();
        }

        w.violation = "the worker and the rack never settled";
    }

    std::string check (World& w)
    {
        if (! w.violation.empty())
            return w.violation;

        const auto shown = [&] (int parameter) { return ModelValue::valueOf (w.cells.value (parameter).newest()); };

        if (w.userGain && (w.rackGain != *w.userGain || shown (gain) != *w.userGain))
            return "the gain ended as " + std::to_string (w.rackGain) + " on the rack and " + std::to_string (shown (gain))
                 + " in the model, not the user's " + std::to_string (*w.userGain);

        if (w.userPhantom && (w.rackPhantom != *w.userPhantom || shown (phantom) != *w.userPhantom))
            return "the phantom power did not end as the user set it";

        if (w.cells.flagCell.newest() != noChange || Steps::isUnconfirmed (w.cells.unconfirmedCell.newest()))
            return "a change was left pending or unconfirmed";

        return {};
    }

    struct Outcome
    {
        long runs = 0;
        long failures = 0;
        std::string example;
    };

    Outcome explore (const Scenario& scenario, const std::vector<int>& reportFields)
    {
        Explorer explorer;
        Outcome outcome;

        do
        {
            ++outcome.runs;
            World w (explorer, 5, 0);
            w.memory.thread = settingUp;

            if (scenario.setUp)
                scenario.setUp (w);

            for (auto& view : w.memory.views)
                view = w.memory.views[settingUp];

            auto actors = scenario.actors();
            std::string order;

            for (;;)
            {
                std::vector<Actor*> ready;
                for (auto& a : actors)
                    if (a.canStep (w))
                        ready.push_back (&a);

                if (ready.empty() || ! w.violation.empty())
                    break;

                auto* chosen = ready[(size_t) explorer.choose ((int) ready.size())];
                order += "UWR"[chosen->thread];
                chosen->step (w);
            }

            if (w.violation.empty())
                settle (w, reportFields);

            if (const auto failure = check (w); ! failure.empty())
            {
                if (outcome.failures++ == 0)
                    outcome.example = failure + " (steps " + order + ")";
            }
        } while (explorer.nextRun());

        return outcome;
    }

    Actor actor (Thread thread, std::vector<std::unique_ptr<Task>> tasks)
    {
        Actor a { thread, {}, 0 };
        a.tasks = std::move (tasks);
        return a;
    }

    template <typename... Tasks>
    std::vector<std::unique_ptr<Task>> tasks (Tasks... list)
    {
        std::vector<std::unique_ptr<Task>> all;
        (all.push_back (std::move (list)), ...);
        return all;
    }

    // Set up: a report of the rack, made before anything happens, is on its way (a poll's answer).
    void staleReportOnItsWay (World& w)
    {
        w.rackMakesReport();
        w.reportsExpected = 1;
    }

    // Set up: a change of the user's made and marked before the schedule.
    void userChanged (World& w, Values values)
    {
        auto task = userEdit (std::move (values));
        while (task->step (w)) {}
    }
}

TEST (ModelInterleaving, NoReportUndoesAChangeAndTheRackEndsWithIt)
{
    const Scenario scenarios[] = {
        { "a change while a poll's report is on its way; the change's answer follows",
          staleReportOnItsWay,
          [] {
              std::vector<Actor> a;
              a.push_back (actor (userThread, tasks (userEdit ({ { gain, 44 } }))));
              a.push_back (actor (workerThread, tasks (workerSend())));
              a.push_back (actor (readerThread, tasks (report ({ gain }), report ({ gain }))));
              return a;
          } },
        { "setValues of two fields while the worker sends an earlier change",
          [] (World& w) {
              staleReportOnItsWay (w);
              userChanged (w, { { gain, 9 } });
          },
          [] {
              std::vector<Actor> a;
              a.push_back (actor (userThread, tasks (userEdit ({ { gain, 44 }, { phantom, 1 } }))));
              a.push_back (actor (workerThread, tasks (workerSend())));
              a.push_back (actor (readerThread, tasks (report ({ gain }))));
              return a;
          } },
        { "the rack-wide push marks the flag while the user edits",
          staleReportOnItsWay,
          [] {
              std::vector<Actor> a;
              a.push_back (actor (userThread, tasks (userEdit ({ { gain, 44 } }))));
              a.push_back (actor (workerThread, tasks (workerMarks(), workerSend())));
              a.push_back (actor (readerThread, tasks (report ({ gain }))));
              return a;
          } },
        { "a change sent into a dead link goes out again after the reconnect",
          [] (World& w) {
              staleReportOnItsWay (w);
              userChanged (w, { { gain, 44 } });
              w.linkUp = false;
          },
          [] {
              std::vector<Actor> a;
              auto worker = actor (workerThread, tasks (workerSend()));
              addReconnect (worker);
              worker.tasks.push_back (workerSend());
              a.push_back (std::move (worker));
              a.push_back (actor (readerThread, tasks (report ({ gain }), report ({ gain }))));
              return a;
          } },
    };

    for (const auto& scenario : scenarios)
    {
        SCOPED_TRACE (scenario.name);
        const auto outcome = explore (scenario, { gain, phantom });

        EXPECT_GT (outcome.runs, 1000);
        EXPECT_EQ (outcome.failures, 0) << "of " << outcome.runs << " runs, e.g. " << outcome.example;
    }
}
