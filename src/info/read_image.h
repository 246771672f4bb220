#pragma once
// Reads one host file as an iNES image: its header's facts and its digests, in one pass
// through `buffer` (the caller's, so that memory stays bounded by the buffers in use).
//
// Only a regular file is opened: a FIFO, socket or device is refused from its status alone,
// and the open is non-blocking besides (a FIFO swapped in after that look is seen by fstat and
// refused without a read). A missing or unreadable file, one shorter than its 16-byte header,
// one without the "NES" + 26 magic, and one that changes size while it is read each give an
// error report; every such reason starts with "not an iNES image".

#include <cstdint>
#include <span>
#include <string>

#include "info/image_report.h"

namespace marvoc::info {

inline constexpr std::string_view kNotAnImage = "not an iNES image";

ImageReport ReadImage(const std::string& path, std::span<std::uint8_t> buffer);

}  // namespace marvoc::info
