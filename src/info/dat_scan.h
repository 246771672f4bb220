#pragma once
// The --info walk and scan with databases: every PATH walked as --info walks it (with `*.unh`
// besides `*.nes` inside trees), each file read on the scan's threads and matched there, the
// reports delivered in the walk's order with `dat` filled in. A file without the iNES magic
// is read as headerless data: matched, it is an ok report with `headerless` set; unmatched,
// it stays the error it is without databases.

#include <functional>
#include <string>
#include <vector>

#include "dat/dat_index.h"
#include "info/image_report.h"

namespace marvoc::info {

struct DatScanSettings {
  unsigned threads = 1;
  std::function<void(const struct ScanProgress&)> progress;  // as ScanSettings::progress
};

// Returns false when `deliver` stopped the scan.
bool RunDatScan(std::vector<std::string> paths, const dat::DatSet& set,
                const DatScanSettings& settings, const std::function<bool(ImageReport&)>& deliver);

}  // namespace marvoc::info
