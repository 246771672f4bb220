#pragma once
// What --info found out about one path: the header's facts and the digests of an image, or the
// reason it is not one.

#include <cstdint>
#include <string>

#include "info/header_facts.h"
#include "info/image_hasher.h"

namespace marvoc::info {

struct ImageReport {
  std::string path;   // the host path, as given or as found in a scanned directory
  std::string error;  // empty for an image that was read; else the one-line reason
  std::uint64_t file_size = 0;
  HeaderFacts facts;
  ImageDigests digests;

  bool ok() const { return error.empty(); }
};

}  // namespace marvoc::info
