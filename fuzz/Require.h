#pragma once

#include <cstdio>
#include <cstdlib>

// Ends the run when a property of the code under test does not hold; libFuzzer then keeps the input
// that showed it, like the input of a crash.
inline void require (bool holds, const char* property)
{
    if (! holds)
    {
        std::fprintf (stderr, "property does not hold: %s\n", property);
        std::abort();
    }
}
