/*
 * Checks how the words after --fix-headers become a FixRequest, from parsing alone and without
 * opening any of the named files. Parsing does not throw or exit on bad input here: it reports
 * through usage_error, which is empty when the words are accepted.
 */
#include "repair/fix_request.h"

#include <gtest/gtest.h>

#include <vector>

namespace marvoc::repair {
namespace {

FixRequest Parse(std::vector<const char*> words) { return ParseFixRequest(words); }

TEST(FixRequest, OptionsInAnyOrder) {
  // Repeated --dat values add up in order, and paths may stand between options. After "--" a word
  // is a path even if it starts with dashes, as --odd.nes does.
  const FixRequest request = Parse({"roms", "--write", "--dat", "a.dat", "--format", "ines",
                                    "--dat", "b.xml", "--backup", "old", "--", "--odd.nes"});
  EXPECT_EQ(request.usage_error, "");
  EXPECT_EQ(request.dats, (std::vector<std::string>{"a.dat", "b.xml"}));
  EXPECT_EQ(request.paths, (std::vector<std::string>{"roms", "--odd.nes"}));
  EXPECT_TRUE(request.write);
  EXPECT_EQ(request.form, TargetForm::kInes);
  EXPECT_EQ(request.backup_folder, "old");

  // A lone "-" counts as a path, not as an option.
  const FixRequest dry = Parse({"--dat", "a.dat", "-", "x.nes"});
  EXPECT_EQ(dry.usage_error, "");
  EXPECT_FALSE(dry.write);
  EXPECT_EQ(dry.form, TargetForm::kNes2);
  EXPECT_EQ(dry.paths, (std::vector<std::string>{"-", "x.nes"}));
}

TEST(FixRequest, UsageErrorsSayWhatIsWrong) {
  // Each row breaks one rule. The last has an escape character in the option, which the message
  // must show as the text \x1B and not pass on raw.
  const std::pair<std::vector<const char*>, std::string> cases[] = {
      {{"roms"}, "--fix-headers needs at least one --dat FILE"},
      {{"--dat", "a.dat"}, "--fix-headers needs at least one PATH"},
      {{"--dat"}, "--dat needs a value"},
      {{"--dat", "a", "--format", "nes3", "r"}, "--format takes nes2 or ines, not 'nes3'"},
      {{"--dat", "a", "--backup", "b", "--no-backup", "r"},
       "--backup and --no-backup cannot go together"},
      {{"--dat", "a", "--json", "r"}, "unknown option '--json' for --fix-headers"},
      {{"--dat", "a", "--bad\x1b", "r"}, "unknown option '--bad\\x1B' for --fix-headers"},
  };
  for (const auto& [words, error] : cases) {
    SCOPED_TRACE(error);
    EXPECT_EQ(Parse(words).usage_error, error);
  }
}

}  // namespace
}  // namespace marvoc::repair
