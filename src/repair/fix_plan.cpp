#include "repair/fix_plan.h"

namespace marvoc::repair {
namespace {

// Why iNES 1.0 cannot hold the database's facts, as the opinions say.
std::string InesRefusal(const info::DatFindings& findings) {
  for (const info::HeaderOpinion& opinion : findings.opinions) {
    if (!opinion.ines_refusal.empty()) {
      return "iNES 1.0 cannot say what the database gives: " + opinion.ines_refusal;
    }
  }
  return "iNES 1.0 cannot say what the database gives";
}

}  // namespace

PlannedFix PlanFix(const info::ImageReport& report, TargetForm form) {
  PlannedFix plan;
  if (!report.ok()) {
    plan.kind = FixKind::kNotAnImage;
    return plan;
  }
  plan.old_header = report.facts.bytes;
  if (report.headerless) {
    plan.kind = FixKind::kHeaderless;
    return plan;
  }
  if (!report.dat || report.dat->matches.empty()) {
    plan.kind = FixKind::kUnknown;
    return plan;
  }
  const info::DatFindings& findings = *report.dat;
  plan.differences = findings.differences;
  if (findings.entries_disagree) {
    plan.kind = FixKind::kRefused;
    plan.reason = "the databases' entries disagree on its header";
    return plan;
  }
  switch (findings.verdict) {
    case info::HeaderVerdict::kUnknown:
      plan.kind = FixKind::kNoHeaderKnown;
      return plan;
    case info::HeaderVerdict::kRight:
      plan.kind = FixKind::kRight;
      return plan;
    case info::HeaderVerdict::kDiffers:
      break;
  }
  // A database's header in iNES 1.0 form gives only that form: it is what nes2 writes too.
  const std::optional<HeaderBytes>& wanted =
      form == TargetForm::kInes
          ? findings.expected_ines
          : (findings.expected_nes2 ? findings.expected_nes2 : findings.expected_ines);
  if (!wanted) {
    if (form == TargetForm::kInes && findings.expected_nes2) {
      plan.kind = FixKind::kRefused;
      plan.reason = InesRefusal(findings);
    } else {
      plan.kind = FixKind::kNoBytes;
    }
    return plan;
  }
  plan.new_header = *wanted;
  plan.kind = plan.new_header == plan.old_header ? FixKind::kRight : FixKind::kChange;
  if (plan.kind == FixKind::kChange && report.member) {
    plan.kind = FixKind::kRefused;
    plan.reason = "a file inside an archive (only files of their own are changed)";
  }
  return plan;
}

}  // namespace marvoc::repair
