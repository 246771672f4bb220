#pragma once
// Where the screen model is shown. A terminal display draws the cells that changed since its
// last frame; the memory-only display (no terminal at all) draws nothing.

#include "ports/screen_model.h"

namespace marvoc {

class Display {
 public:
  virtual ~Display() = default;
  // Present() at the end of the run; a terminal then leaves its cursor at the start of the line
  // below the last row the screen used, where the shell's prompt comes.
  virtual void PresentAtEnd(const ScreenModel& screen) { Present(screen); }
  // Draws everything that changed, now: before the program waits for a key and at the end.
  virtual void Present(const ScreenModel& screen) = 0;
  // Called after every piece of output; draws at a bounded rate so that long output costs the
  // terminal little. Must be cheap when it draws nothing.
  virtual void Tick(const ScreenModel& screen) = 0;
};

class NullDisplay final : public Display {
 public:
  void Present(const ScreenModel&) override {}
  void Tick(const ScreenModel&) override {}
};

}  // namespace marvoc
