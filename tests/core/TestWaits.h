#pragma once

#include <chrono>
#include <thread>

// Polls a condition until it holds or a generous deadline has passed; returns whether it held. Tests
// wait this way instead of sleeping a fixed time.
template <typename Condition>
bool waitUntil (Condition&& condition, std::chrono::milliseconds deadline = std::chrono::seconds (15))
{
    const auto end = std::chrono::steady_clock::now() + deadline;

    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return condition();

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    return true;
}
