#include "info/info_command.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "info/archive_images.h"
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
  ExtraDigests extra;
  std::vector<std::string> paths;
  std::string usage_error;  // set when the words ask for nothing this mode does
};

InfoRequest ParseWords(std::span<const char* const> words) {
  InfoRequest request;
  bool options_ended = false;
  bool mode_seen = false;  // the --info that chose this mode, wherever it stands
  for (const char* word : words) {
    const std::string_view text = word;
    if (options_ended) {
      request.paths.emplace_back(text);
    } else if (text == "--") {
      options_ended = true;
    } else if (text == kInfoOption && !mode_seen) {
      mode_seen = true;
    } else if (text == "--json") {
      request.json = true;
    } else if (text == "--md5") {
      request.extra.md5 = true;
    } else if (text == "--sha256") {
      request.extra.sha256 = true;
    } else if (text.size() > 1 && text[0] == '-') {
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
// `buffer` (empty where no buffer could be had).
ImageReport ReportOf(const WalkItem& item, std::span<std::uint8_t> buffer, ExtraDigests extra) {
  if (item.error.empty() && !buffer.empty()) {
    return ReadImage(item.path, buffer, ReadOptions{extra, item.type});
  }
  ImageReport report;
  report.path = item.path;
  report.error = item.error.empty() ? "not enough memory to read it" : item.error;
  return report;
}

// Adds what a report gives the output, formatted on the worker that read the file.
void AddReport(ScanOutput& output, const ImageReport& report, bool json) {
  output.ok = output.ok && report.ok();
  if (!report.ok()) output.err += ErrorLine(report);
  if (json) {
    output.out += JsonLine(report);
  } else if (report.ok()) {
    if (!output.out.empty()) output.out += '\n';  // the blank line between blocks
    output.out += TextBlock(report);
  }
}

// The output of one walked item: an archive gives its image members' reports in its order
// (none for an archive without images), anything else the report of one file.
ScanOutput OutputOf(const WalkItem& item, std::span<std::uint8_t> buffer, bool json,
                    ExtraDigests extra) {
  ScanOutput output;
  output.ok = true;
  if (item.error.empty() && !buffer.empty() && HasArchiveExtension(item.path)) {
    ArchiveScanRules rules;
    rules.extra = extra;
    ReadArchiveImages(item.path, buffer, rules,
                      [&](ImageReport&& report) { AddReport(output, report, json); });
  } else {
    AddReport(output, ReportOf(item, buffer, extra), json);
  }
  return output;
}

}  // namespace

bool AsksForInfo(std::span<const char* const> words) {
  for (const char* word : words) {
    const std::string_view text = word;
    if (text == "--") return false;
    if (text == kInfoOption) return true;
  }
  return false;
}

int RunInfoCommand(std::span<const char* const> words) {
  const InfoRequest request = ParseWords(words);
  if (!request.usage_error.empty()) {
    const std::string line = "marvoc: " + request.usage_error + " (see marvoc --help)\n";
    posix::WriteAll(STDERR_FILENO, line);
    return kExitBadArgument;
  }

  ProgressLine progress(STDERR_FILENO);
  ReportOutput output([&progress] { progress.Erase(); });
  bool all_images = true;
  bool first_block = true;
  const auto deliver = [&](ScanOutput& made) {
    all_images = all_images && made.ok;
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
  const ExtraDigests extra = request.extra;
  const auto work = [json, extra](const WalkItem& item, std::span<std::uint8_t> buffer) {
    return OutputOf(item, buffer, json, extra);
  };

  ScanSettings settings;
  settings.threads = UsableCores();
  settings.progress = [&progress](const ScanProgress& at) { progress.Show(at); };

  PathWalk walk(request.paths);
  if (RunParallelScan(walk, settings, work, deliver)) output.Flush();
  progress.Erase();
  if (output.failed()) {
    if (output.error() != EPIPE) {
      posix::WriteAll(STDERR_FILENO, OutputFailureLine(output.error()));
    }
    return kExitWriteError;
  }
  return all_images ? kStatusAllImages : kStatusNotAllImages;
}

}  // namespace marvoc::info
