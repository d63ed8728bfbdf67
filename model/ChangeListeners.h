#pragma once

#include <atomic>

// Hears that something the racks show may have changed: the values or lamps of a rack (values), or a
// slot's link state, the selection, the slot tables or texts (layout).
//
// Called on the thread that made the change: the message thread (edits, selection, slot tables,
// texts), a slot's worker (link state, connection, darkened lamps) or a slot's connection reading
// thread (reported values and lamps). Several threads may call one listener at the same time. A call
// must return quickly: it may read the model's values, lamps and tables, store into atomics of its own
// and wake another thread (AsyncUpdater::triggerAsyncUpdate, WaitableEvent::signal), and it may
// unsubscribe itself or another listener (that waits for the other's calls on other threads, so two
// listeners never unsubscribe each other from inside their calls). It must not change the model,
// subscribe a listener, read the texts (message thread only) unless it runs on the message thread, nor
// wait for the message thread or for a lock that thread holds while it changes the model.
struct ModelChangeListener
{
    enum class What
    {
        values,
        layout
    };

    virtual ~ModelChangeListener() = default;
    virtual void rackChanged (int rack, What) noexcept = 0;
};

// The listeners subscribed to one model, without a lock: subscribe and unsubscribe from any thread,
// announce from any thread, all at once.
//
// Each entry is one listener pointer (subscriber writes, announcers read) and the number of calls
// under way through the entry (announcers count up and down, unsubscribe waits for it). The contract:
//   - A listener subscribed before a change is announced hears it (release when stored, acquire when
//     read: the listener is complete when it is called).
//   - Once unsubscribe returns, the listener is never called again and no call of it is under way on
//     any other thread, so its owner may destroy it. An announcer counts the call up, then reads the
//     pointer; unsubscribe clears the pointer, then reads the count. All four are sequentially
//     consistent (a store followed by a load of another variable needs it, on arm64 as anywhere), so
//     either the announcer reads the cleared pointer, or unsubscribe reads its count and waits until
//     it drops. The count goes down with release, read with acquire: the call happens before
//     unsubscribe returns.
//   - Called from inside a notification (the listener unsubscribes itself, or another one), unsubscribe
//     does not wait for the calls its own thread has under way (a thread-local chain records them):
//     that call ends after unsubscribe returns, so a listener must not destroy itself there.
class ChangeListeners
{
public:
    // Subscribers of one model at once: the session, OSC, the browser remote, and room for tests.
    static constexpr int capacity = 8;

    ChangeListeners() = default;
    ChangeListeners (const ChangeListeners&) = delete;
    ChangeListeners& operator= (const ChangeListeners&) = delete;

    // A listener is subscribed at most once; more than capacity at once is a programming error.
    void subscribe (ModelChangeListener*);
    void unsubscribe (ModelChangeListener*);

    void announce (int rack, ModelChangeListener::What) const;

private:
    struct Entry
    {
        std::atomic<ModelChangeListener*> listener { nullptr };
        mutable std::atomic<int> callsUnderWay { 0 };
    };

    Entry entries[capacity];
};
