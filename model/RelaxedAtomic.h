#pragma once

#include <atomic>

// A field of the shared rack model. The model is read and written without a lock by the message
// thread, the eight rack workers and the connections' reading threads; each field only has to be
// read and written whole, so every access is a relaxed atomic load or store. The wrapper keeps the
// call sites looking like plain fields.
template <typename T>
class RelaxedAtomic
{
public:
    constexpr RelaxedAtomic() noexcept = default;
    constexpr RelaxedAtomic (T initial) noexcept : value (initial) {}

    RelaxedAtomic (const RelaxedAtomic&) = delete;

    RelaxedAtomic& operator= (T newValue) noexcept
    {
        value.store (newValue, std::memory_order_relaxed);
        return *this;
    }

    RelaxedAtomic& operator= (const RelaxedAtomic& other) noexcept
    {
        return *this = other.load();
    }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }

    // Stores desired only if the field still holds expected; true when it did.
    bool compareExchange (T expected, T desired) noexcept
    {
        return value.compare_exchange_strong (expected, desired, std::memory_order_relaxed);
    }
    operator T() const noexcept { return load(); }

private:
    std::atomic<T> value {};
};
