#pragma once
// What the cartridge and opcode tests run against: the in-memory file system behind the real
// file channels, and a console whose redirected output is collected byte for byte (line ends
// are CR LF, the fit rule uses the output column counter).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "console/console_io.h"
#include "file_system/memory_file_system.h"
#include "files/file_channels.h"
#include "ports/display.h"
#include "ports/screen_model.h"
#include "ports/visible_acts.h"
#include "runtime/program_end.h"

namespace marvoc::testing {

// Standard output without a buffer: each write is a visible act, as on the descriptor.
class CollectingSink : public ByteSink {
 public:
  void Overflow(std::string_view bytes) override {
    bytes_.append(bytes);
    NoteVisibleAct();
  }
  void Flush() override {}
  const std::string& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }

 private:
  std::string bytes_;
};

// No question is asked in these tests; a read would mean the code under test asked one.
class NoKeys : public KeySource {
 public:
  Key ReadKey() override { return SpecialKey(KeyCode::kEndOfInput); }
  void DiscardTypeAhead() override {}
};

struct CartridgeHarness {
  // Output to the sink (redirected standard output), or onto the screen model alone.
  explicit CartridgeHarness(bool redirected = true)
      : console(ConsoleSetup{&screen, &display, &keys, redirected ? &sink : nullptr, false}) {}

  const std::string& output() const { return sink.bytes(); }

  MemoryFileSystem fs;
  FileChannels channels{fs};
  ScreenModel screen;
  NullDisplay display;
  NoKeys keys;
  CollectingSink sink;
  ConsoleIo console;
};

// Runs `body`, which must end the program; returns how it ended.
inline ProgramEnd EndOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    return end;
  }
  ADD_FAILURE() << "the program did not end";
  return ProgramEnd{EndKind::kNormal, -1};
}

// Bytes from a list of values, for images with zero bytes and bytes from 128 up.
inline std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// A 16-byte iNES header.
inline std::string Header(int program_banks, int video_banks, int flags, int byte7 = 0) {
  return std::string("NES\x1A", 4) + Bytes({program_banks, video_banks, flags, byte7}) +
         std::string(8, '\0');
}

}  // namespace marvoc::testing
