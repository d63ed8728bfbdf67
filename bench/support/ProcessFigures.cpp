/*
 * Reads Linux process figures: memory and thread counts from /proc/self/status, CPU time and
 * context switches from getrusage or the thread CPU clock, and steady-clock seconds for timing. It
 * also reduces samples to a count with p50, p99 and max, and fits a least-squares slope, such as
 * resident size over time.
 */
#include "ProcessFigures.h"

#include <chrono>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <time.h>

namespace ProcessFigures
{
    namespace
    {
        // A field of /proc/self/status in its own unit (kB for memory).
        long statusField (const std::string& name)
        {
            std::ifstream status ("/proc/self/status");
            std::string line;

            // Matches only lines that begin with "Name:"; stol skips the spaces after the colon
            // and stops at the " kB" unit. A missing field gives -1.
            while (std::getline (status, line))
                if (line.rfind (name + ":", 0) == 0)
                    return std::stol (line.substr (name.size() + 1));

            return -1;
        }

        double seconds (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1.0e6; }
    }

    long residentKilobytes() { return statusField ("VmRSS"); }
    long peakResidentKilobytes() { return statusField ("VmHWM"); }
    long threadCount() { return statusField ("Threads"); }

    void resetPeakResidentSize()
    {
        // Writing "5" resets the kernel's peak resident size (VmHWM) to the current one, so a
        // later peak covers only what follows.
        std::ofstream ("/proc/self/clear_refs") << "5";
    }

    double cpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return seconds (usage.ru_utime) + seconds (usage.ru_stime);
    }

    long contextSwitches()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return usage.ru_nvcsw + usage.ru_nivcsw;
    }

    long threadContextSwitches()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        // RUSAGE_THREAD counts only the calling thread, unlike contextSwitches above.
        return usage.ru_nvcsw + usage.ru_nivcsw;
    }

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec / 1.0e9;
    }

    double steadySeconds()
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    double secondsSince (double start) { return steadySeconds() - start; }

    Summary summarise (std::vector<double> values)
    {
        if (values.empty())
            return {};

        std::sort (values.begin(), values.end());
        const auto at = [&values] (double fraction) {
            // The index is floor(fraction × n), capped at n − 1: with 200 values p50 takes index
            // 100 and p99 index 198; with one value every figure is that value.
            return values[std::min (values.size() - 1, (std::size_t) std::floor (fraction * (double) values.size()))];
        };

        return { values.size(), at (0.50), at (0.99), values.back() };
    }

    double slope (const std::vector<double>& x, const std::vector<double>& y)
    {
        const auto n = (double) std::min (x.size(), y.size());
        if (n < 2)
            return 0;

        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t i = 0; i < (std::size_t) n; ++i)
        {
            sx += x[i];
            sy += y[i];
            sxx += x[i] * x[i];
            sxy += x[i] * y[i];
        }

        const auto denominator = n * sxx - sx * sx;
        // Least-squares gradient; x 0,1,2 with y 1,3,5 gives (39 − 27) / (15 − 9) = 2. Equal x
        // values give 0.
        return denominator == 0 ? 0 : (n * sxy - sx * sy) / denominator;
    }
}
