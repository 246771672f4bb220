#include "info/info_command.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dat/dat_index.h"
#include "info/dat_report.h"
#include "info/dat_scan.h"
#include "info/parallel_scan.h"
#include "info/path_walk.h"
#include "info/progress_line.h"
#include "info/read_image.h"
#include "info/report_format.h"
#include "posix/write_all.h"
#include "runtime/printable_text.h"
#include "runtime/program_end.h"

namespace marvoc::info {
namespace {

constexpr int kStatusAllImages = 0;
constexpr int kStatusNotAllImages = 1;
constexpr std::size_t kFlushAt = 64 * 1024;

struct InfoRequest {
  bool json = false;
  std::vector<std::string> paths;
  std::vector<std::string> databases;  // each --dat FILE, in order
  std::string usage_error;             // set when the words ask for nothing this mode does
};

InfoRequest ParseWords(std::span<const char* const> words) {
  InfoRequest request;
  bool options_ended = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view text = words[i];
    if (!options_ended && text == "--") {
      options_ended = true;
    } else if (!options_ended && text == "--json") {
      request.json = true;
    } else if (!options_ended && text == kDatOption) {
      if (i + 1 == words.size()) {
        request.usage_error = "--dat needs a FILE";
        return request;
      }
      request.databases.emplace_back(words[++i]);
    } else if (!options_ended && text.starts_with(kDatOption) &&
               text.substr(kDatOption.size()).starts_with("=")) {
      request.databases.emplace_back(text.substr(kDatOption.size() + 1));
    } else if (!options_ended && text.size() > 1 && text[0] == '-') {
      request.usage_error = "unknown option '" + PrintableText(text) + "' for --info";
      return request;
    } else {
      request.paths.emplace_back(text);
    }
  }
  if (request.paths.empty()) request.usage_error = "--info needs at least one PATH";
  return request;
}

// The cores this process may run on (taskset, a container's CPU set), not all the machine's.
unsigned UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&cores));
  }
  const unsigned all = std::thread::hardware_concurrency();
  return all == 0 ? 1 : all;
}

// Standard output, buffered; the first failed write is kept and ends the run.
class ReportOutput {
 public:
  // `before_write` runs before each write (it erases the progress line from the terminal).
  explicit ReportOutput(std::function<void()> before_write)
      : before_write_(std::move(before_write)) {}

  bool Add(std::string_view text) {
    pending_ += text;
    return pending_.size() < kFlushAt || Flush();
  }
  bool Flush() {
    if (failed_) return false;
    if (pending_.empty()) return true;
    before_write_();
    error_ = posix::WriteAll(STDOUT_FILENO, pending_);
    failed_ = error_ != 0;
    pending_.clear();
    return !failed_;
  }
  bool failed() const { return failed_; }
  int error() const { return error_; }

 private:
  std::function<void()> before_write_;
  std::string pending_;
  bool failed_ = false;
  int error_ = 0;
};

// The report of one walked item: a directory that could not be read, or the file read through
// `buffer` (empty where no buffer could be had) and, with databases, matched.
ImageReport ReportOf(const WalkItem& item, std::span<std::uint8_t> buffer,
                     const dat::DatSet* databases) {
  if (item.error.empty() && !buffer.empty()) {
    return databases ? ReadAndMatch(item.path, *databases, buffer) : ReadImage(item.path, buffer);
  }
  ImageReport report;
  report.path = item.path;
  report.error = item.error.empty() ? "not enough memory to read it" : item.error;
  return report;
}

// What a report adds to the output, formatted on the worker that read the file; with databases,
// what they know of it too.
ScanOutput OutputOf(const ImageReport& report, bool json, bool with_databases) {
  ScanOutput output;
  output.ok = report.ok();
  if (!report.ok()) output.err = ErrorLine(report);
  if (json) {
    output.out = JsonLine(report);
    if (with_databases) {
      // The members go before the object's closing brace and line end.
      std::string members;
      AppendDatJson(members, report.dat ? &*report.dat : nullptr);
      output.out.insert(output.out.size() - 2, members);
    }
  } else if (report.ok()) {
    output.out = TextBlock(report);
    if (report.dat) output.out += DatTextLines(*report.dat);
  }
  if (report.dat) output.tally = DatTally::CodeOf(*report.dat);
  return output;
}

// Loads the databases; on failure says which and where on standard error.
bool LoadDatabases(const std::vector<std::string>& paths, dat::DatSet& set) {
  dat::DatSetOutcome loaded = dat::LoadDatSet(paths);
  if (!loaded.ok()) {
    const std::string line = "marvoc: " + PrintableText(loaded.failed_path) +
                             ": cannot use this ROM database: " + PrintableText(loaded.error) +
                             "\n";
    posix::WriteAll(STDERR_FILENO, line);
    return false;
  }
  set = std::move(loaded.set);
  return true;
}

}  // namespace

int RunInfoCommand(std::span<const char* const> arguments) {
  const InfoRequest request = ParseWords(arguments);
  if (!request.usage_error.empty()) {
    const std::string line = "marvoc: " + request.usage_error + " (see marvoc --help)\n";
    posix::WriteAll(STDERR_FILENO, line);
    return kExitBadArgument;
  }

  const bool with_databases = !request.databases.empty();
  dat::DatSet databases;
  if (with_databases && !LoadDatabases(request.databases, databases)) return kExitBadArgument;

  ProgressLine progress(STDERR_FILENO);
  ReportOutput output([&progress] { progress.Erase(); });
  bool all_images = true;
  bool first_block = true;
  DatTally tally;
  const auto deliver = [&](ScanOutput& made) {
    all_images = all_images && made.ok;
    if (made.ok && with_databases) tally.Add(made.tally);
    if (!made.err.empty()) {
      // The error line keeps its place among the reports before it.
      if (!output.Flush()) return false;
      progress.Erase();
      posix::WriteAll(STDERR_FILENO, made.err);
    }
    if (made.out.empty()) return true;
    if (!request.json && !first_block && !output.Add("\n")) return false;
    first_block = false;
    return output.Add(made.out);
  };
  const bool json = request.json;
  const dat::DatSet* set = with_databases ? &databases : nullptr;
  const auto work = [json, set](const WalkItem& item, std::span<std::uint8_t> buffer) {
    return OutputOf(ReportOf(item, buffer, set), json, set != nullptr);
  };

  ScanSettings settings;
  settings.threads = UsableCores();
  settings.progress = [&progress](const ScanProgress& at) { progress.Show(at); };

  PathWalk walk(request.paths, with_databases);
  const bool finished = RunParallelScan(walk, settings, work, deliver);
  if (finished) output.Flush();
  progress.Erase();
  if (finished && with_databases && !output.failed()) {
    posix::WriteAll(STDERR_FILENO, DatSummaryLine(tally));
  }
  if (output.failed()) {
    if (output.error() != EPIPE) {
      posix::WriteAll(STDERR_FILENO, OutputFailureLine(output.error()));
    }
    return kExitWriteError;
  }
  return all_images ? kStatusAllImages : kStatusNotAllImages;
}

}  // namespace marvoc::info
