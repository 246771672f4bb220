#pragma once
// The number of the run-time error that `action` raises, 0 when it raises none.

#include "runtime/run_time_error.h"

namespace marvoc {

template <typename Action>
int RunTimeErrorOf(Action&& action) {
  try {
    action();
  } catch (const RunTimeError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace marvoc
