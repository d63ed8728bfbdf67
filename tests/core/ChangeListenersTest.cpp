// The model's change listeners: every subscriber hears every change, whichever thread makes it, and
// unsubscribing is safe from anywhere, inside a notification too. ModelChangeWatch brings the changes
// to the message thread, several at once as one call.
#include "model/ModelChangeWatch.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    using What = RackModel::ChangeListener::What;

    // Counts what it hears; may run a step inside its call.
    struct Counter : RackModel::ChangeListener
    {
        std::atomic<int> heard { 0 };
        std::atomic<int> lastRack { -1 };
        std::function<void()> duringCall;

        void rackChanged (int rack, What) noexcept override
        {
            lastRack.store (rack);
            heard.fetch_add (1);

            if (duringCall)
                duringCall();
        }
    };

    struct ModelWithRack : testing::Test
    {
        static constexpr int slot = 3;
        RackModel model;

        void SetUp() override { model.user().selectRack (slot); }
    };
}

TEST_F (ModelWithRack, AChangeReachesEverySubscriberFromEveryThread)
{
    Counter a, b, c;

    for (auto* listener : { &a, &b, &c })
        model.subscribe (listener);

    // An edit on this thread, a report on a reading thread, a link state on a worker.
    model.user().setValue (Param::pad + 1, 1, slot);
    std::thread ([this] { model.reports (slot).applyReported (Param::mono, 1); }).join();
    std::thread ([this] { model.worker (slot).setLinkState (LinkState::connected); }).join();

    for (auto* listener : { &a, &b, &c })
    {
        EXPECT_EQ (listener->heard.load(), 3);
        EXPECT_EQ (listener->lastRack.load(), slot);
    }

    model.unsubscribe (&b);
    model.user().setValue (Param::pad + 1, 0, slot);
    EXPECT_EQ (a.heard.load(), 4);
    EXPECT_EQ (b.heard.load(), 3);
    EXPECT_EQ (c.heard.load(), 4);

    model.unsubscribe (&a);
    model.unsubscribe (&c);
}

// A listener that unsubscribes itself, or another, inside its call: nothing waits for itself, and the
// one unsubscribed is not called after.
TEST_F (ModelWithRack, UnsubscribingInsideANotificationIsSafe)
{
    Counter self, other, last;
    self.duringCall = [&] { model.unsubscribe (&self); model.unsubscribe (&last); };

    for (auto* listener : { &self, &other, &last })
        model.subscribe (listener);

    model.user().setValue (Param::pad, 1, slot);
    model.user().setValue (Param::pad, 0, slot);

    EXPECT_EQ (self.heard.load(), 1);
    EXPECT_EQ (other.heard.load(), 2);
    EXPECT_EQ (last.heard.load(), 0) << "unsubscribed before its turn in the first announcement";

    model.unsubscribe (&other);
}

// Once unsubscribe returns on one thread, a call under way on another has ended: the listener may be
// destroyed at once.
TEST_F (ModelWithRack, UnsubscribeWaitsForACallUnderWayOnAnotherThread)
{
    Counter held;
    std::atomic<bool> inside { false }, release { false }, callEnded { false };
    held.duringCall = [&] {
        inside.store (true);
        waitUntil ([&] { return release.load(); });
        callEnded.store (true);
    };

    model.subscribe (&held);
    std::thread reader ([this] { model.reports (slot).applyReported (Param::mono, 1); });
    ASSERT_TRUE (waitUntil ([&] { return inside.load(); }));

    std::atomic<bool> unsubscribed { false }, endedBeforeReturn { false };
    std::thread user ([&] {
        model.unsubscribe (&held);
        endedBeforeReturn.store (callEnded.load());
        unsubscribed.store (true);
    });

    // A while for a wrong unsubscribe to return early; a right one cannot, whatever the time.
    waitUntil ([&] { return unsubscribed.load(); }, std::chrono::milliseconds (200));
    release.store (true);
    user.join();
    reader.join();

    EXPECT_TRUE (endedBeforeReturn.load());
}

// Threads announce while listeners come and go; each is destroyed as soon as it is unsubscribed (the
// sanitizer builds catch a call into a destroyed listener).
TEST_F (ModelWithRack, ListenersComeAndGoWhileThreadsAnnounce)
{
    std::atomic<bool> stop { false };
    std::vector<std::thread> readers;

    for (int r = 0; r < 2; ++r)
        readers.emplace_back ([this, r, &stop] {
            for (int i = 0; ! stop.load() && i < 1000000; ++i)
                model.reports (slot).setSignalLed (r, i % 3);
        });

    for (int round = 0; round < 500; ++round)
    {
        auto listener = std::make_unique<Counter>();
        model.subscribe (listener.get());
        std::this_thread::yield();
        model.unsubscribe (listener.get());
    }

    stop.store (true);

    for (auto& reader : readers)
        reader.join();
}

//==============================================================================
// Changes made while the message thread is busy come as one call; the next call waits for the gap.
TEST_F (ModelWithRack, AWatchCallsOnTheMessageThreadOnceForManyChangesAndKeepsItsGap)
{
    constexpr int gapMs = 100;
    std::vector<double> callTimes;
    ModelChangeWatch watch (model, gapMs, [&] {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        callTimes.push_back (juce::Time::getMillisecondCounterHiRes());
    });

    // Not watching: nothing.
    model.user().setValue (Param::pad, 1, slot);
    runLoopFor (std::chrono::milliseconds (2 * gapMs));
    EXPECT_TRUE (callTimes.empty());

    watch.setWatching (true);
    std::thread ([this] {
        for (int v = 0; v < 50; ++v)
            model.reports (slot).applyReported (Param::micGain + 5, v);   // a channel without an edit pending
    }).join();

    ASSERT_TRUE (runLoopUntil ([&] { return ! callTimes.empty(); }));
    runLoopFor (std::chrono::milliseconds (2 * gapMs));
    EXPECT_EQ (callTimes.size(), 1u) << "the changes before the call come as that one call";

    // A change right after a call, and a call asked for without a change, each after the gap.
    model.user().setValue (Param::pad, 0, slot);
    ASSERT_TRUE (runLoopUntil ([&] { return callTimes.size() == 2; }));
    watch.callAgainAfterGap();
    ASSERT_TRUE (runLoopUntil ([&] { return callTimes.size() == 3; }));

    for (size_t i = 1; i < callTimes.size(); ++i)
        EXPECT_GE (callTimes[i] - callTimes[i - 1], gapMs - 1) << "call " << i;   // the times are taken just after the gap's own

    watch.setWatching (false);
    model.user().setValue (Param::pad, 1, slot);
    runLoopFor (std::chrono::milliseconds (2 * gapMs));
    EXPECT_EQ (callTimes.size(), 3u);
}

TEST_F (ModelWithRack, AWatchHearsOnlyTheChangesItsFilterCounts)
{
    int calls = 0;
    ModelChangeWatch watch (model, 0, [&] { ++calls; }, [] (int rack, What) { return rack == 5; });
    watch.setWatching (true);

    model.user().setValue (Param::pad, 1, slot);
    runLoopFor (std::chrono::milliseconds (50));
    EXPECT_EQ (calls, 0);

    model.user().setChannelLabel (5, 0, "Kick");
    EXPECT_TRUE (runLoopUntil ([&] { return calls == 1; }));
}
