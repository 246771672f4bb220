#pragma once
// What --fix-headers does with one image the scan delivered, decided from the databases'
// findings alone (the file system's refusals come later, from the file itself): a header is
// changed only where the verdict is `differs` and the databases agree on the bytes it should
// have; a `right` header is left alone whatever its form. An image inside an archive is never
// changed: where it would be, it is refused.

#include <string>
#include <vector>

#include "dat/header_target.h"
#include "info/image_report.h"
#include "repair/fix_request.h"

namespace marvoc::repair {

enum class FixKind {
  kNotAnImage,     // the scan's error report: nothing to change
  kHeaderless,     // matched as data alone: it has no header to put right
  kUnknown,        // no database knows it
  kNoHeaderKnown,  // known, but no entry says what its header should be
  kRight,          // its header is right
  kNoBytes,        // its header differs, but no database gives the bytes (a headered and
                   // headerless pair only tells right from wrong)
  kChange,         // new_header is the one to write
  kRefused,        // the reason says why it is left as it is
};

struct PlannedFix {
  FixKind kind = FixKind::kUnknown;
  HeaderBytes old_header{};
  HeaderBytes new_header{};
  std::vector<dat::FieldDifference> differences;
  std::string reason;  // kRefused
};

PlannedFix PlanFix(const info::ImageReport& report, TargetForm form);

}  // namespace marvoc::repair
