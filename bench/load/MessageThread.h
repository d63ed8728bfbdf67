#pragma once

#include <juce_events/juce_events.h>

// Runs a function on the message thread and waits until it has run: the load run's director thread
// does the user's clicks, and builds and closes the application, this way, where the real ones happen.
template <typename Function>
void onMessageThread (Function&& function)
{
    juce::WaitableEvent done;
    juce::MessageManager::callAsync ([&] {
        function();
        done.signal();
    });
    done.wait();
}
