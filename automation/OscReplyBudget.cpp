/*
 * Keeps, for each sender address, the bytes received and answered within one steady second.
 * received credits an address, spend debits it or refuses, and forgetBefore drops stale seconds.
 */
#include "automation/OscReplyBudget.h"

void OscReplyBudget::received (const juce::String& address, std::int64_t second, size_t bytes)
{
    auto held = accounts.find (address);

    if (held == accounts.end())
    {
        // When the map is full, accounts from earlier seconds are dropped first. If it is still
        // full, the new address gets no account, so every spend for it fails.
        if (accounts.size() >= mostSenders)
            forgetBefore (second);

        if (accounts.size() >= mostSenders)
            return;

        held = accounts.emplace (address, Account { second, 0, 0 }).first;
    }

    auto& account = held->second;

    if (account.second != second)
        account = { second, 0, 0 };

    account.received += bytes;
}

bool OscReplyBudget::spend (const juce::String& address, std::int64_t second, size_t bytes)
{
    const auto held = accounts.find (address);

    // For example, 40 bytes received in a second let up to 1064 bytes of answers go out in it.
    if (held == accounts.end() || held->second.second != second || held->second.sent + bytes > held->second.received + allowanceBytes)
    {
        ++withheldCount;
        return false;
    }

    held->second.sent += bytes;
    return true;
}

void OscReplyBudget::forgetBefore (std::int64_t second)
{
    std::erase_if (accounts, [second] (const auto& entry) { return entry.second.second < second; });
}
