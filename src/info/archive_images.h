#pragma once
// The images inside a .zip or .7z archive: every member that is a file named *.nes (and, when
// asked, *.unh) in any letter case, read as an image would be on its own, in the archive's
// order. Other members are passed by; an archive inside an archive is not entered. An archive
// without an image member gives no report at all.
//
// Every archive is taken to be hostile. A member is read up to the size its header declares
// plus 1 MiB and never past 1 GiB (past that: an error report for that member, and the
// archive goes on); an archive's output and its count of members are bounded by the archive
// reader (past them: one error report for the archive, and nothing more from it). An
// encrypted, damaged or cut-short member, or one whose size is not what its entry says, gets
// an error report; so does an archive that cannot be read or that changes while it is read.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "info/image_report.h"

namespace marvoc::info {

inline constexpr std::uint64_t kMemberSlack = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kMaxMemberSize = std::uint64_t{1} << 30;

// True for a name ending in ".zip" or ".7z", in any letter case.
bool HasArchiveExtension(std::string_view name);

struct ArchiveScanRules {
  bool headerless_members = false;  // take *.unh members too
  ExtraDigests extra;               // the digests asked for beyond the default ones
};

// Reads the archive at `path` through `buffer`; `report` receives each report in order.
void ReadArchiveImages(const std::string& path, std::span<std::uint8_t> buffer,
                       const ArchiveScanRules& rules,
                       const std::function<void(ImageReport&&)>& report);

// The largest member an image whose header declares `declared_size` bytes may be.
std::uint64_t MemberBound(std::uint64_t declared_size);

}  // namespace marvoc::info
