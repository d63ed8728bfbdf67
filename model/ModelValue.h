#pragma once

#include <atomic>
#include <cstdint>

class RackModel;

// One int value of the rack model together with the number of user edits that produced it, in one
// 64-bit atomic word (lock-free on x86-64 and arm64). The edit count lets a report that is being
// applied tell whether the user wrote the field since it was read, even when the user wrote the very
// value it held: a compare-and-swap on the value alone could not see that.
//
// Anyone may read it; only the model's role interfaces write it (see RackModel).
class ModelValue
{
public:
    // The whole word: the edit count in the high half, the value in the low half.
    using Snapshot = std::uint64_t;

    ModelValue() = default;
    ModelValue (const ModelValue&) = delete;
    ModelValue& operator= (const ModelValue&) = delete;

    // Acquire: a reader that sees a user's edit also sees the change flag the user set before it.
    Snapshot snapshot() const noexcept { return bits.load (std::memory_order_acquire); }

    int get() const noexcept { return valueOf (snapshot()); }
    operator int() const noexcept { return get(); }

    static int valueOf (Snapshot s) noexcept { return static_cast<std::int32_t> (static_cast<std::uint32_t> (s)); }

    static Snapshot pack (std::uint64_t edits, int value) noexcept
    {
        return (edits << 32) | static_cast<std::uint32_t> (value);
    }

private:
    friend class RackModel;

    // A store that is not a user's edit (a start value, the link state): the edit count is kept.
    void store (int value) noexcept
    {
        auto seen = bits.load (std::memory_order_relaxed);
        while (! bits.compare_exchange_weak (seen, pack (seen >> 32, value), std::memory_order_release,
                                             std::memory_order_relaxed))
        {
        }
    }

    std::atomic<Snapshot> bits { 0 };
};
