/*
 * Checks how a typed file name becomes a full upper-case 8.3 name, and which names are refused.
 * The fixture sets up drives and current directories in memory, since a name without a root is
 * completed from the current directory of its drive. Accepted names are compared field by field,
 * and refused ones go through ErrorOf, which turns the exception into a number. The last tests
 * cover the length limit and faults while the current directory is fetched.
 */
#include "files/resolve_file_name.h"

#include <gtest/gtest.h>

#include <string>

#include "file_system/memory_file_system.h"
#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

// Drive C current with ROMS its current directory; drive D at its root with GAMES current
// directory; no drive E.
class ResolveFileNameTest : public ::testing::Test {
 protected:
  // Setting a directory on D does not make D the current drive: names without a drive letter still
  // resolve on C. Drive A gets no directory, so "a:x" lands in its root.
  ResolveFileNameTest() {
    fs_.AddDirectory("C:\\ROMS");
    fs_.SetCurrentDirectory("C:\\ROMS");
    fs_.AddDrive('D');
    fs_.AddDirectory("D:\\GAMES");
    fs_.SetCurrentDirectory("D:\\GAMES");
    fs_.AddDrive('A');
  }

  // Gives 0 when the name resolves, so a name wrongly accepted shows up as a mismatch. Exceptions
  // of other types pass through and fail the test.
  int ErrorOf(std::string_view name) {
    try {
      ResolveFileName(fs_, name);
    } catch (const RunTimeError& e) {
      return e.number();
    }
    return 0;
  }

  MemoryFileSystem fs_;
};

TEST_F(ResolveFileNameTest, Resolves) {
  struct Case {
    std::string name;
    std::string full_name;
    bool wildcard;
    // Offset in full_name where the last component starts: "C:\ROMS\" is 8 characters, so GAME.NES
    // starts at 8. When the name stops at a directory, this equals the length of full_name.
    std::size_t last_component;
  };
  // A ninth character in a component gets a "." put before it, and an extension keeps three
  // characters: "abcdefghijklm" gives ABCDEFGH.IJK and loses the "lm".
  const Case cases[] = {
      {"game.nes", "C:\\ROMS\\GAME.NES", false, 8},
      {"C:OPCODES.RES", "C:\\ROMS\\OPCODES.RES", false, 8},
      {"c:opcodes.res", "C:\\ROMS\\OPCODES.RES", false, 8},
      {"*.nes", "C:\\ROMS\\*.NES", true, 8},
      {"?", "C:\\ROMS\\?", true, 8},
      {"..\\x.nes", "C:\\X.NES", false, 3},
      {".\\x.nes", "C:\\ROMS\\X.NES", false, 8},
      {"abcdefghijklm", "C:\\ROMS\\ABCDEFGH.IJK", false, 8},
      {"abcdefgh.nesx", "C:\\ROMS\\ABCDEFGH.NES", false, 8},
      {"abcdefgh.nes*", "C:\\ROMS\\ABCDEFGH.NES", true, 8},  // marked, then dropped
      {"", "C:\\ROMS\\", false, 8},
      {"C:", "C:\\ROMS\\", false, 8},
      {".", "C:\\ROMS\\", false, 8},
      {"..", "C:\\", false, 3},
      {"sub\\..", "C:\\ROMS\\", false, 8},
      {"a\\b\\..\\..\\c", "C:\\ROMS\\C", false, 8},
      {"\\game.nes", "C:\\GAME.NES", false, 3},
      {"\\", "C:\\", false, 3},
      {"/roms/game.nes", "C:/ROMS/GAME.NES", false, 8},
      {"sub/x", "C:\\ROMS\\SUB/X", false, 12},
      {"*.nes\\x", "C:\\ROMS\\*.NES\\X", false, 14},  // the flag is the last component's
      {"d:x.nes", "D:\\GAMES\\X.NES", false, 9},
      {"D:\\x.nes", "D:\\X.NES", false, 3},
      {"a:x", "A:\\X", false, 3},
      {"\xe9t\xc9 a", "C:\\ROMS\\\xe9T\xc9 A", false, 8},  // only a-z change; blanks stay
      {"q:\\x", "Q:\\X", false, 3},  // a typed root needs no current directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResolvedName resolved = ResolveFileName(fs_, c.name);
    EXPECT_EQ(resolved.full_name, c.full_name);
    EXPECT_EQ(resolved.has_wildcard, c.wildcard);
    EXPECT_EQ(resolved.last_component, c.last_component);
  }
}

TEST_F(ResolveFileNameTest, Refuses) {
  struct Case {
    std::string name;
    int error;
  };
  const Case cases[] = {
      {"abcdefghij.nes", error::kBadFileName},
      {"a.b.c", error::kBadFileName},
      {"abcdefghi.x", error::kBadFileName},  // the inserted "." started the extension
      {"\\..", error::kBadFileName},
      {"..\\..", error::kBadFileName},
      {"...", error::kBadFileName},
      {".x", error::kBadFileName},
      {"..x", error::kBadFileName},
      {".*", error::kBadFileName},
      {"a\"b", error::kBadFileName},
      {std::string("a\x1f"), error::kBadFileName},
      {std::string("a\0b", 3), error::kBadFileName},
      {"e:x", error::kDeviceUnavailable},
      {"E:", error::kDeviceUnavailable},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.name), c.error) << c.name;
  // The character comes third, so the colon here cannot be read as the end of a drive letter.
  for (char refused : std::string("+,:;<=>[]|")) {
    EXPECT_EQ(ErrorOf(std::string("ab") + refused), error::kBadFileName) << refused;
  }
}

TEST_F(ResolveFileNameTest, FullNameLimitIs129Characters) {
  // "C:\" plus 13 components "ABCDEFGH\" make 120 characters.
  std::string name = "\\";
  // "\" and 13 times 9 characters make 118, and the drive "C:" makes 120. "abcdefg.x" adds 9 and
  // just fits at 129; "abcdefgh.x" adds 10 and is refused.
  for (int i = 0; i < 13; ++i) name += "abcdefgh\\";
  EXPECT_EQ(ResolveFileName(fs_, name + "abcdefg.x").full_name.size(), 129u);
  EXPECT_EQ(ErrorOf(name + "abcdefgh.x"), error::kBadFileName);
  EXPECT_EQ(ErrorOf(name + "abcdefghi"), error::kBadFileName);  // the inserted "." counts
  // Dropped extension characters do not count.
  EXPECT_EQ(ResolveFileName(fs_, name + "abcde.xyzzzz").full_name.size(), 129u);
}

TEST_F(ResolveFileNameTest, CurrentDirectoryIsAskedForEveryTimeAndDeviceFaultsRaise) {
  // The fixture's directory was ROMS, so a result of "C:\X" shows that no earlier answer was kept.
  fs_.SetCurrentDirectory("\\");
  EXPECT_EQ(ResolveFileName(fs_, "x").full_name, "C:\\X");
  fs_.FailNext(FsOperation::kGetCurrentDirectory, FsOutcome::kDriveNotReady);
  EXPECT_EQ(ErrorOf("x"), error::kDiskNotReady);
  fs_.FailNext(FsOperation::kGetCurrentDirectory, FsOutcome::kUnreadableMedium);
  EXPECT_EQ(ErrorOf("x"), error::kDiskMediaError);
}

}  // namespace
}  // namespace marvoc
