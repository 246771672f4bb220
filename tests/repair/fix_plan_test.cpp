/*
 * Checks the decision PlanFix takes for one image, given what the databases found and the header
 * form asked for. Small builders fill a Findings, Report turns it into the ImageReport that
 * PlanFix reads, and a table compares the resulting kind, reason and bytes. No file is touched:
 * paths and headers exist only in memory. The second test alters finished reports to reach the
 * cases that are settled by the file itself or by having no databases.
 */
#include "repair/fix_plan.h"

#include <gtest/gtest.h>

#include "info/image_bytes.h"

namespace marvoc::repair {
namespace {

using info::HeaderVerdict;
using info::testing::Header;

const HeaderBytes kFile = Header({2, 1, 0x40});
const HeaderBytes kNes2 = Header({2, 1, 0x40, 0x08});
// Equal to kFile byte for byte, which the table's last row depends on; kInesOther differs from it
// in one bit, so writing it is a real change.
const HeaderBytes kInes = Header({2, 1, 0x40});
const HeaderBytes kInesOther = Header({2, 1, 0x41});

// The defaults describe a matched file whose header differs but for which no replacement bytes are
// known; each builder below changes only what its case is about.
struct Findings {
  bool matched = true;
  HeaderVerdict verdict = HeaderVerdict::kDiffers;
  std::optional<HeaderBytes> nes2;
  std::optional<HeaderBytes> ines;
  bool disagree = false;
  std::string ines_refusal;
};

// A differing verdict with the bytes given; the other facts as the case says.
Findings Differs(std::optional<HeaderBytes> nes2, std::optional<HeaderBytes> ines = {}) {
  Findings f;
  f.nes2 = nes2;
  f.ines = ines;
  return f;
}
Findings Verdict(HeaderVerdict verdict, bool matched = true) {
  Findings f;
  f.verdict = verdict;
  f.matched = matched;
  return f;
}
// The NES 2.0 bytes are present, so a refusal can only come from the disagreement and not from
// having nothing to write.
Findings Disagreeing() {
  Findings f = Differs(kNes2);
  f.disagree = true;
  return f;
}
// The iNES bytes stay empty and the refusal text explains why; PlanFix is expected to append that
// text to its own reason.
Findings InesRefused(std::string why) {
  Findings f = Differs(kNes2);
  f.ines_refusal = std::move(why);
  return f;
}

info::ImageReport Report(const Findings& f) {
  info::ImageReport report;
  report.path = "roms/game.nes";
  report.facts.bytes = kFile;
  info::DatFindings findings;
  // An unmatched file still gets a DatFindings, just with no matches in it. That differs from
  // having no databases at all, where report.dat is empty.
  if (f.matched) {
    info::DatMatch match{};
    match.kind = info::MatchKind::kRomSha1;
    findings.matches.push_back(match);
  }
  findings.verdict = f.verdict;
  findings.expected_nes2 = f.nes2;
  findings.expected_ines = f.ines;
  findings.entries_disagree = f.disagree;
  // Every report carries this one difference, whatever its verdict, so a planned change must come
  // out with exactly one.
  findings.differences = {{"mapper", "4", "206"}};
  info::HeaderOpinion opinion{};
  opinion.ines_refusal = f.ines_refusal;
  findings.opinions.push_back(opinion);
  report.dat = findings;
  return report;
}

TEST(FixPlan, WritesOnlyWhatTheDatabasesProveAndAgreeOn) {
  struct Case {
    const char* name;
    Findings findings;
    TargetForm form;
    FixKind kind;
    std::optional<HeaderBytes> written;
    std::string reason;
  };
  // When NES 2.0 is asked for and only iNES bytes are known, those are written, so kInesOther is
  // expected. In the last row the verdict says the header differs, but the bytes to write equal
  // kFile, so the plan is kRight and not a change.
  const Case cases[] = {
      {"no match",
       Verdict(HeaderVerdict::kUnknown, false),
       TargetForm::kNes2,
       FixKind::kUnknown,
       {},
       ""},
      {"matched, no word on the header",
       Verdict(HeaderVerdict::kUnknown),
       TargetForm::kNes2,
       FixKind::kNoHeaderKnown,
       {},
       ""},
      {"right stays, whatever the form",
       Verdict(HeaderVerdict::kRight),
       TargetForm::kNes2,
       FixKind::kRight,
       {},
       ""},
      {"entries disagree",
       Disagreeing(),
       TargetForm::kNes2,
       FixKind::kRefused,
       {},
       "the databases' entries disagree on its header"},
      {"NES 2.0 by default", Differs(kNes2, kInesOther), TargetForm::kNes2, FixKind::kChange, kNes2,
       ""},
      {"iNES when asked", Differs(kNes2, kInesOther), TargetForm::kInes, FixKind::kChange,
       kInesOther, ""},
      {"an iNES 1.0 header attribute is what nes2 writes", Differs({}, kInesOther),
       TargetForm::kNes2, FixKind::kChange, kInesOther, ""},
      {"iNES cannot say it",
       InesRefused("a mapper over 255"),
       TargetForm::kInes,
       FixKind::kRefused,
       {},
       "iNES 1.0 cannot say what the database gives: a mapper over 255"},
      {"a pair gives no bytes", Differs({}), TargetForm::kNes2, FixKind::kNoBytes, {}, ""},
      {"the bytes it already has", Differs({}, kInes), TargetForm::kInes, FixKind::kRight, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlannedFix plan = PlanFix(Report(c.findings), c.form);
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.reason, c.reason);
    EXPECT_EQ(plan.old_header, kFile);
    // new_header is compared only where a row names bytes; old_header is expected for every kind,
    // refusals included.
    if (c.written) {
      EXPECT_EQ(plan.new_header, *c.written);
      ASSERT_EQ(plan.differences.size(), 1u);
    }
  }
}

TEST(FixPlan, FilesWithoutAHeaderToPutRightAreNeverChanged) {
  info::ImageReport broken;
  broken.error = "not an iNES image: too short";
  EXPECT_EQ(PlanFix(broken, TargetForm::kNes2).kind, FixKind::kNotAnImage);

  // The databases offer kNes2 here, so this shows that being headerless outweighs having bytes to
  // write.
  info::ImageReport headerless = Report(Differs(kNes2));
  headerless.headerless = true;
  EXPECT_EQ(PlanFix(headerless, TargetForm::kNes2).kind, FixKind::kHeaderless);

  info::ImageReport in_archive = Report(Differs(kNes2));
  in_archive.member = info::ArchiveMember{};
  in_archive.member->name = "game.nes";
  const PlannedFix archived = PlanFix(in_archive, TargetForm::kNes2);
  EXPECT_EQ(archived.kind, FixKind::kRefused);
  EXPECT_EQ(archived.reason, "a file inside an archive (only files of their own are changed)");
  // With nothing to change, being inside an archive is no longer a reason to refuse: the same
  // report now gives kRight.
  in_archive.dat->verdict = HeaderVerdict::kRight;
  EXPECT_EQ(PlanFix(in_archive, TargetForm::kNes2).kind, FixKind::kRight);

  info::ImageReport without_databases = Report(Differs({}));
  without_databases.dat.reset();
  EXPECT_EQ(PlanFix(without_databases, TargetForm::kNes2).kind, FixKind::kUnknown);
}

}  // namespace
}  // namespace marvoc::repair
