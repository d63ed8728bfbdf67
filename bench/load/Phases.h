#pragma once

#include "Report.h"

// The phases of a load run. Each builds its own application and emulators, measures, checks, closes
// everything and returns; all of them run on the director thread.
struct RunOptions
{
    bool quick = false;
    double idleSeconds = 30;  // idle with eight racks connected
    double floodSeconds = 60; // eight racks flooding
    double faultSeconds = 15; // each hostile rack misbehaving
};

void runLaunchIdleClose (const RunOptions&, Report&);
void runFlood (const RunOptions&, Report&);
void runHostileRacks (const RunOptions&, Report&);
