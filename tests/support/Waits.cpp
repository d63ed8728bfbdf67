#include "support/Waits.h"

#include <juce_events/juce_events.h>

#include <thread>

namespace
{
    using Clock = std::chrono::steady_clock;

    // Runs one step at a time until the condition holds or the deadline has passed; the condition is
    // asked once more at the deadline, so that a state reached during the last step counts.
    bool stepUntil (const std::function<bool()>& condition, std::chrono::milliseconds deadline,
                    const std::function<void()>& step)
    {
        const auto end = Clock::now() + deadline;

        while (! condition())
        {
            if (Clock::now() >= end)
                return condition();

            step();
        }

        return true;
    }

    constexpr int loopSliceMs = 5;
}

bool waitUntil (const std::function<bool()>& condition, std::chrono::milliseconds deadline,
                std::chrono::milliseconds pollStep)
{
    return stepUntil (condition, deadline, [pollStep] { std::this_thread::sleep_for (pollStep); });
}

bool runLoopUntil (const std::function<bool()>& condition, std::chrono::milliseconds deadline)
{
    return stepUntil (condition, deadline, []
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (loopSliceMs);
    });
}

void runLoopFor (std::chrono::milliseconds duration)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) duration.count());
}
