#pragma once
// The keyboard: key presses one at a time, in the order they were typed. Keys typed while the
// program prints wait here until a question reads them.

#include "ports/key.h"

namespace marvoc {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for and returns the next key. A redirected input that has ended returns kEndOfInput
  // (again on every later call).
  virtual Key ReadKey() = 0;
  // Drops every key typed ahead, so that only a key pressed after this call counts.
  virtual void DiscardTypeAhead() = 0;
};

}  // namespace marvoc
