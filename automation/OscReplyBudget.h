#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>

// What the OSC service may send back to each sender address (answers and errors): no more bytes than
// that address sent in the same second, counted by the second its datagrams arrived in, plus a small
// allowance. A sender address can be forged, so the service must never send a victim much more than
// the forger sent. The allowance is there because an answer is a little longer than its query (the
// same address and a value): without it, a lone query would go unanswered and a burst of queries
// would lose its last answers. At most mostSenders addresses are followed in one second; one more
// gets no answers in that second. Message thread only.
class OscReplyBudget
{
public:
    static constexpr size_t allowanceBytes = 1024;
    static constexpr size_t mostSenders = 256;

    // A datagram of the given size arrived from the address in that second (steady seconds).
    void received (const juce::String& address, std::int64_t second, size_t bytes);

    // Whether an answer of the given size to the address, for a datagram that arrived in that second,
    // fits what the address sent in it; if so it is counted as sent.
    bool spend (const juce::String& address, std::int64_t second, size_t bytes);

    // Forgets the seconds before the given one.
    void forgetBefore (std::int64_t second);

    // Answers withheld so far.
    std::uint64_t withheld() const { return withheldCount; }

private:
    struct Account
    {
        std::int64_t second = 0;
        size_t received = 0, sent = 0;
    };

    std::map<juce::String, Account> accounts;
    std::uint64_t withheldCount = 0;
};
