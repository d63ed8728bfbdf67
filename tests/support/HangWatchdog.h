#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport
{
    // Ends the test program when one test runs far longer than any test should: it names the test on
    // stderr and exits with a failure, so a hang says where it is instead of running into the test
    // runner's time-out for the whole program (under Wine all tests of a program run as one). The test
    // program's main holds one around RUN_ALL_TESTS.
    class HangWatchdog : public testing::EmptyTestEventListener
    {
    public:
        // No test comes near this; a test that waits for a state waits at most a generous deadline.
        static constexpr std::chrono::seconds longestTest { 180 };

        HangWatchdog() { testing::UnitTest::GetInstance()->listeners().Append (this); }
        HangWatchdog (const HangWatchdog&) = delete;

        ~HangWatchdog() override
        {
            testing::UnitTest::GetInstance()->listeners().Release (this);
            {
                const std::lock_guard<std::mutex> lock (mutex);
                ending = true;
            }
            wake.notify_one();
            watcher.join();
        }

    private:
        using Clock = std::chrono::steady_clock;

        void OnTestStart (const testing::TestInfo& test) override
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                running = std::string (test.test_suite_name()) + "." + test.name();
                startedAt = Clock::now();
            }
            wake.notify_one();
        }

        void OnTestEnd (const testing::TestInfo&) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            running.clear();
        }

        // The watcher thread: sleeps until the running test's limit, and ends the process if that test
        // is still the one running then.
        void watch()
        {
            std::unique_lock<std::mutex> lock (mutex);

            while (! ending)
            {
                if (running.empty())
                {
                    wake.wait (lock);
                    continue;
                }

                const auto test = running;
                const auto started = startedAt;

                if (wake.wait_until (lock, started + longestTest, [&] { return ending || running != test || startedAt != started; }))
                    continue;

                std::fprintf (stderr, "\n%s has run for %d s, longer than any test should: the test program ends here "
                                      "as failed (a hang)\n", test.c_str(), (int) longestTest.count());
                std::fflush (stderr);
                std::_Exit (1);   // the hung thread cannot be joined, so nothing is torn down
            }
        }

        // The gtest events come on the main thread, the checks on the watcher thread: both under mutex.
        std::mutex mutex;
        std::condition_variable wake;
        std::string running;            // the test now running ("Suite.Name"), empty between tests
        Clock::time_point startedAt;    // when it started
        bool ending = false;            // set by the destructor: the watcher returns

        std::thread watcher { [this] { watch(); } };
    };
}
