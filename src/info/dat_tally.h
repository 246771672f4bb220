#pragma once
// What the closing summary of an --info --dat run counts: images read, those a database
// matched, and the header verdicts. Each worker counts its own items; the run adds them up.

#include <cstddef>

#include "info/dat_findings.h"

namespace marvoc::info {

struct DatTally {
  std::size_t images = 0;  // ok reports
  std::size_t matched = 0;
  std::size_t right = 0;
  std::size_t differs = 0;
  std::size_t unknown = 0;

  void Count(const DatFindings& findings) {
    ++images;
    if (!findings.matches.empty()) ++matched;
    switch (findings.verdict) {
      case HeaderVerdict::kRight:
        ++right;
        break;
      case HeaderVerdict::kDiffers:
        ++differs;
        break;
      case HeaderVerdict::kUnknown:
        ++unknown;
        break;
    }
  }
  DatTally& operator+=(const DatTally& other) {
    images += other.images;
    matched += other.matched;
    right += other.right;
    differs += other.differs;
    unknown += other.unknown;
    return *this;
  }
};

}  // namespace marvoc::info
