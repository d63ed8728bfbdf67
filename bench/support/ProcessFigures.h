#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// What the running process costs, read from the kernel (Linux), and the small statistics the load
// benchmark prints.
namespace ProcessFigures
{
    long residentKilobytes();      // VmRSS
    long peakResidentKilobytes();  // VmHWM
    void resetPeakResidentSize();  // the kernel counts VmHWM afresh from now
    long threadCount();
    double cpuSeconds();           // user + system time of every thread so far
    double threadCpuSeconds();     // CPU time of the calling thread so far

    // Context switches (voluntary and involuntary) so far: of the whole process, threads that have
    // ended included (the kernel's resource usage: /proc keeps them per living thread only), and of the
    // calling thread.
    long contextSwitches();
    long threadContextSwitches();
    double secondsSince (double steadySeconds);
    double steadySeconds();        // monotonic clock, for durations

    struct Summary
    {
        std::size_t count = 0;
        double p50 = 0, p99 = 0, max = 0;
    };

    Summary summarise (std::vector<double> values);

    // Least-squares slope of y over x (per unit of x); 0 with fewer than two points.
    double slope (const std::vector<double>& x, const std::vector<double>& y);
}
