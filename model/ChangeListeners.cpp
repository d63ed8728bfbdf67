#include "model/ChangeListeners.h"

#include <juce_core/juce_core.h>

#include <thread>

namespace
{
    // The calls this thread has under way, innermost first: one link on the stack of each announce
    // that is calling a listener. Only its own thread reads or writes it.
    struct CallUnderWay
    {
        const void* entry;
        const CallUnderWay* outer;
    };

    thread_local const CallUnderWay* innermostCall = nullptr;

    int callsOnThisThread (const void* entry)
    {
        int count = 0;

        for (auto* call = innermostCall; call != nullptr; call = call->outer)
            count += call->entry == entry ? 1 : 0;

        return count;
    }
}

void ChangeListeners::subscribe (ModelChangeListener* listener)
{
    jassert (listener != nullptr);

    for (auto& entry : entries)
    {
        ModelChangeListener* none = nullptr;

        // Release: an announcer that reads the pointer (acquire) sees the listener complete.
        if (entry.listener.compare_exchange_strong (none, listener, std::memory_order_release, std::memory_order_relaxed))
            return;
    }

    jassertfalse;   // more listeners than capacity
}

void ChangeListeners::unsubscribe (ModelChangeListener* listener)
{
    for (auto& entry : entries)
    {
        auto expected = listener;

        if (! entry.listener.compare_exchange_strong (expected, nullptr, std::memory_order_seq_cst, std::memory_order_relaxed))
            continue;

        // Calls that read the pointer before it was cleared end soon (a listener returns quickly);
        // this thread's own calls end only after it returns.
        const int own = callsOnThisThread (&entry);

        while (entry.callsUnderWay.load (std::memory_order_seq_cst) > own)
            std::this_thread::yield();

        return;
    }
}

void ChangeListeners::announce (int rack, ModelChangeListener::What what) const
{
    for (const auto& entry : entries)
    {
        // An empty entry is passed by without counting: a call that is never made needs no wait.
        if (entry.listener.load (std::memory_order_relaxed) == nullptr)
            continue;

        entry.callsUnderWay.fetch_add (1, std::memory_order_seq_cst);

        if (auto* listener = entry.listener.load (std::memory_order_seq_cst))
        {
            const CallUnderWay call { &entry, innermostCall };
            innermostCall = &call;
            listener->rackChanged (rack, what);
            innermostCall = call.outer;
        }

        entry.callsUnderWay.fetch_sub (1, std::memory_order_release);
    }
}
