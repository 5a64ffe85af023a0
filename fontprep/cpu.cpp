/*
 * Reads the process's CPU clock, so time spent waiting does not count.
 */
#include "cpu.h"

#include <ctime>

namespace fontprep {

double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace fontprep
