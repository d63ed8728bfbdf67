#pragma once

#include <chrono>
#include <functional>

// Tests and benchmarks wait for a state, never for a fixed time. Each wait returns whether the condition
// held by the deadline. The default deadline is generous: the machine may be busy with other work, and
// a wait ends as soon as the condition holds, so a long deadline costs nothing when all is well.
constexpr std::chrono::milliseconds generousDeadline = std::chrono::seconds (20);

// Polls the condition on the calling thread every pollStep. For state that other threads change.
bool waitUntil (const std::function<bool()>& condition,
                std::chrono::milliseconds deadline = generousDeadline,
                std::chrono::milliseconds pollStep = std::chrono::milliseconds (2));

// Runs the framework's message loop in short slices until the condition holds. For state that timers,
// messages and components on the calling (message) thread change.
bool runLoopUntil (const std::function<bool()>& condition, std::chrono::milliseconds deadline = generousDeadline);

// Runs the message loop for a while: for "nothing more happens" checks, never as an assertion of time.
void runLoopFor (std::chrono::milliseconds duration);
