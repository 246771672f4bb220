#include "driver/rom_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "console/scripted_keys.h"
#include "driver/program_runner.h"
#include "file_system/memory_file_system.h"
#include "ports/string_sink.h"
#include "runtime/fault_address.h"
#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

// Runs out of memory the first time it is asked to draw, when told to.
class FailingDisplay final : public Display {
 public:
  void Present(const ScreenModel&) override {}
  void Tick(const ScreenModel&) override {
    if (!fail_next_tick) return;
    fail_next_tick = false;
    throw std::bad_alloc();
  }
  bool fail_next_tick = false;
};

// A whole run of the dialogue against the in-memory file system, output redirected.
struct DriverRun {
  DriverRun() {
    std::string image("NES\x1A\x01\x00\x00\x00", 8);
    image.resize(16, '\0');
    image.append(16384, '\xEA');
    fs.AddFile("C:\\GAME.NES", image);
    fs.AddFile("C:\\OPCODES.RES", "\xEA\r\nNOP\r\n#EOF\r\n");
    runner.AddEndStep([this] { channels.CloseChannels(); });
  }

  int Run() {
    return runner.Run([this] { driver.Run(); });
  }
  // The report line's address, "SSSS:OOOO"; empty when the run wrote no report.
  std::string ReportedAddress() const {
    const std::string marker = " at address ";
    const std::size_t at = sink.bytes().find(marker);
    if (at == std::string::npos) return "";
    return sink.bytes().substr(at + marker.size(), 9);
  }

  MemoryFileSystem fs;
  FileChannels channels{fs};
  ScreenModel screen;
  FailingDisplay display;
  ScriptedKeys keys;
  StringSink sink;
  ConsoleIo console{ConsoleSetup{&screen, &display, &keys, &sink, false}};
  RomDriver driver{console, fs, channels};
  ProgramRunner runner{console};
};

// How many reads a complete run makes, so that a case can fail the very last one: the last
// byte of the program ROM walk.
std::size_t ReadsOfACompleteRun() {
  DriverRun run;
  run.keys.Line("").Line("GAME.NES").Line("n");
  EXPECT_EQ(run.Run(), 0);
  return run.fs.read_calls();
}

struct Stage {
  const char* name;
  std::function<void(DriverRun&)> fail;  // sets the run up to fail in this stage
  int error;
};

std::vector<Stage> Stages() {
  const std::size_t reads = ReadsOfACompleteRun();
  return {
      {"title", [](DriverRun& r) { r.display.fail_next_tick = true; }, error::kOutOfMemory},
      {"path question", [](DriverRun&) {}, error::kInputPastEndOfFile},
      {"directory change", [](DriverRun& r) { r.keys.Line("NOPE"); }, error::kPathNotFound},
      {"listing",
       [](DriverRun& r) {
         r.keys.Line("");
         r.fs.FailNext(FsOperation::kFindFirst, FsOutcome::kDiskFailure);
       },
       error::kDeviceIoError},
      {"file question", [](DriverRun& r) { r.keys.Line(""); }, error::kInputPastEndOfFile},
      {"dump question", [](DriverRun& r) { r.keys.Line("").Line("GAME.NES"); },
       error::kInputPastEndOfFile},
      {"header",
       [](DriverRun& r) {
         r.keys.Line("").Line("GAME.NES").Line("n");
         r.fs.FailNext(FsOperation::kOpen, FsOutcome::kDiskFailure);
       },
       error::kDeviceIoError},
      {"opcode table",
       [](DriverRun& r) {
         r.keys.Line("").Line("GAME.NES").Line("n");
         r.fs.SetFault(FsOperation::kOpen, "C:\\OPCODES.RES", FsOutcome::kDiskFailure);
       },
       error::kDeviceIoError},
      {"program ROM walk",
       [reads](DriverRun& r) {
         r.keys.Line("").Line("GAME.NES").Line("n");
         for (std::size_t i = 1; i < reads; ++i) {
           r.fs.FailNext(FsOperation::kReadAt, FsOutcome::kOk);
         }
         r.fs.FailNext(FsOperation::kReadAt, FsOutcome::kDiskFailure);
       },
       error::kDeviceIoError},
  };
}

// The address each stage reports, in stage order. `mark_before` runs before each run, so that
// a stage that marks nothing of its own would report whatever it left behind.
std::vector<std::string> AddressesOfEveryStage(const std::function<void()>& mark_before) {
  std::vector<std::string> addresses;
  for (const Stage& stage : Stages()) {
    DriverRun run;
    stage.fail(run);
    mark_before();
    EXPECT_EQ(run.Run(), stage.error) << stage.name << ":\n" << run.sink.bytes();
    addresses.push_back(run.ReportedAddress());
  }
  return addresses;
}

TEST(RomDriver, EachStageReportsAnAddressOfItsOwnTheSameOnEveryRun) {
  const std::vector<std::string> first = AddressesOfEveryStage([] {});
  // A stage without a mark of its own would now report the test's mark instead.
  const std::vector<std::string> again = AddressesOfEveryStage([] { MarkStatement(); });
  EXPECT_EQ(first, again);

  const std::vector<Stage> stages = Stages();
  std::set<std::string> seen;
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].size(), 9u) << stages[i].name;
    EXPECT_TRUE(seen.insert(first[i]).second)
        << stages[i].name << " shares its address " << first[i] << " with an earlier stage";
  }
}

}  // namespace
}  // namespace marvoc
