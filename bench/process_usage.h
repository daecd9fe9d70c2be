#pragma once

#include <sys/types.h>

#include "platform/clock.h"

namespace pavo::bench {

/// What a process holds at one moment.
struct Footprint {
    double residentMegabytes = 0;
    int threads = 0;
    int descriptors = 0;
};

/// Both throw when the process is gone.
Footprint footprintOf(pid_t process);
Seconds cpuTimeOf(pid_t process);

/// Whether any of Qt's pooled threads is alive. Qt shares large fills among them, as when the tray
/// icon is drawn anew, and ends each, with its eventfd, after it has idled for 30 s.
bool hasQtPoolThreads(pid_t process);

/// The test desktop's.
pid_t xServer();

/// The percentage of one core that the process uses, from now until `duration` has passed.
double loadOf(pid_t process, Duration duration);

}  // namespace pavo::bench
