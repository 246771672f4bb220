#pragma once
// Works through the walk's items on several threads and hands their outputs over in the walk's
// order.
//
// The walk runs on the calling thread, which also receives every output (`deliver`, in order);
// worker threads, started as work arrives up to `threads`, each turn an item into its output
// (`work`: reading the file and formatting its report, so that the calling thread only writes
// bytes). Outputs that wait for an earlier item are held, at most `window` items in flight and
// `window_bytes` of held output, so a large file that takes long holds up neither the workers
// nor memory; at most `look_ahead` paths are walked beyond those. Memory thus stays bounded by
// those figures and the workers' buffers, whatever the number of files. `deliver` returning
// false stops the scan: no further output is delivered.
//
// Where the system refuses a thread or a worker's buffer (a process or address-space limit),
// the scan goes on with the workers it has, or on the calling thread alone, with the same
// outputs. `work` is given an empty buffer where none could be had, and again where it ran out
// of memory (std::bad_alloc) with one: it then says so in that item's output.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "info/dat_tally.h"
#include "info/image_report.h"
#include "info/path_walk.h"

namespace marvoc::info {

// What one walked item adds to the run's output.
struct ScanOutput {
  std::string out;  // for standard output
  std::string err;  // for standard error, in its place among the outputs before it
  bool ok = false;  // the item was read and is an image
  DatTally tally;   // with --dat: what the run's closing summary counts of this item
  // The item's reports themselves, for a command that acts on them (--fix-headers) rather
  // than only printing them; empty for --info.
  std::vector<ImageReport> reports;
};

struct ScanProgress {
  std::size_t done = 0;   // outputs delivered
  std::size_t found = 0;  // paths walked so far
  std::string_view current;
};

struct ScanSettings {
  unsigned threads = 1;
  std::size_t window = 4096;                   // items handed over and not yet delivered
  std::size_t window_bytes = 4 * 1024 * 1024;  // output held for an earlier item
  std::size_t look_ahead = 16384;              // paths; a path is some 100 bytes
  std::size_t buffer_size = 256 * 1024;        // each worker's read buffer
  // Called on the calling thread after deliveries and every tenth of a second while the scan
  // waits for a worker; it decides itself whether to show anything.
  std::function<void(const ScanProgress&)> progress;
};

// Runs on a worker thread (or the calling one): the output of one item, read through the
// worker's own `buffer`.
using ScanWork = std::function<ScanOutput(const WalkItem& item, std::span<std::uint8_t> buffer)>;
// Runs on the calling thread, once for each item in the walk's order; false stops the scan.
using ScanDeliver = std::function<bool(ScanOutput& output)>;

// Returns false when `deliver` stopped the scan.
bool RunParallelScan(PathWalk& walk, const ScanSettings& settings, const ScanWork& work,
                     const ScanDeliver& deliver);

}  // namespace marvoc::info
