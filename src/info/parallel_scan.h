#pragma once
// Reads the walk's files on several threads and hands their reports over in the walk's order.
//
// The walk runs on the calling thread, which also receives every report (`deliver`, in order,
// one at a time); worker threads, started as work arrives up to `threads`, read the images.
// Where the system refuses a thread or a worker's buffer (a process or address-space limit),
// the scan goes on with the workers it has, or on the calling thread alone, with the same
// reports; a file whose buffer cannot be had at all is reported as an error.
// At most `window` files are in flight (handed to the workers but not yet delivered) and at
// most `look_ahead` paths are walked ahead of them, so memory stays bounded by those and the
// workers' buffers, whatever the number of files. `deliver` returning false stops the scan: no
// further report is delivered.

#include <cstddef>
#include <functional>
#include <string_view>

#include "info/image_report.h"
#include "info/path_walk.h"

namespace marvoc::info {

struct ScanProgress {
  std::size_t done = 0;   // reports delivered
  std::size_t found = 0;  // paths walked so far
  std::string_view current;
};

struct ScanSettings {
  unsigned threads = 1;
  std::size_t window = 4;
  std::size_t look_ahead = 16384;        // paths; a path is some 100 bytes
  std::size_t buffer_size = 256 * 1024;  // each worker's read buffer
  // Called on the calling thread after each delivery and every tenth of a second while the
  // scan waits for a worker; it decides itself whether to show anything.
  std::function<void(const ScanProgress&)> progress;
  ExtraDigests extra;  // the digests asked for beyond the default ones
};

// Returns false when `deliver` stopped the scan.
bool RunParallelScan(PathWalk& walk, const ScanSettings& settings,
                     const std::function<bool(ImageReport&)>& deliver);

}  // namespace marvoc::info
