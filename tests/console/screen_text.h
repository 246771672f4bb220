#pragma once
// Reading the screen model in tests: a row's text without its trailing blanks.

#include <string>

#include "ports/screen_model.h"

namespace marvoc {

inline std::string RowText(const ScreenModel& screen, int row) {
  std::string text(screen.RowBytes(row));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace marvoc
