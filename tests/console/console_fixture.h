#pragma once
// A console layer on the in-memory screen, scripted keys and, for the redirected form, a string
// sink standing for standard output.

#include <vector>

#include "console/console_io.h"
#include "console/scripted_keys.h"
#include "ports/display.h"
#include "ports/screen_model.h"
#include "ports/string_sink.h"

namespace marvoc {

// Remembers what the console asked of the display.
class RecordingDisplay final : public Display {
 public:
  void Present(const ScreenModel& screen) override {
    ++presents;
    cursor_visible_at_present.push_back(screen.cursor_visible());
  }
  void Tick(const ScreenModel&) override { ++ticks; }

  int presents = 0;
  int ticks = 0;
  std::vector<bool> cursor_visible_at_present;
};

struct ConsoleFixture {
  explicit ConsoleFixture(bool redirected_output, bool terminal_echoes_answers = false)
      : io(ConsoleSetup{&screen, &display, &keys, redirected_output ? &sink : nullptr, true,
                        terminal_echoes_answers}) {
    io.ClearScreen();
  }

  ScreenModel screen;
  RecordingDisplay display;
  ScriptedKeys keys;
  StringSink sink;
  ConsoleIo io;
};

}  // namespace marvoc
