#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <string>

// Slows guessing of the pairing secret: at most failuresPerMinute failed pairings from one address in
// any minute; further tries from it are refused until the oldest failure is a minute old. The table
// forgets an address a minute after its last failure and holds at most addressLimit of them (beyond
// that, tries from new addresses are refused too, so a sweep of many addresses cannot grow it).
//
// Used by one thread only (the web server's).
class PairingLimiter
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int failuresPerMinute = 5;
    static constexpr size_t addressLimit = 4096;

    // Whether a pairing from this address may be tried now.
    bool mayTry (const std::string& address, Clock::time_point now);

    void recordFailure (const std::string& address, Clock::time_point now);

private:
    void forgetOlderThanAMinute (Clock::time_point now);

    std::map<std::string, std::deque<Clock::time_point>> failures;
};
