#include "driver/error_diagnostic.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "file_system/memory_file_system.h"
#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

// Each kind of end, with what the driver knows of it, gives one line naming the error, the
// name as given, the host path it stands for and the hint that helps.
TEST(ErrorDiagnostic, OneLineForEachKindOfError) {
  struct Case {
    int number;
    SubjectRole role;
    const char* name;
    const char* full_name;
    const char* line;
  };
  const Case cases[] = {
      {53, SubjectRole::kResourceFile, "C:OPCODES.RES", "C:\\ROMS\\OPCODES.RES",
       "marvoc: error 53 (File not found): C:OPCODES.RES is /roms/ROMS/OPCODES.RES (no such "
       "file); a copy is in /usr/share/marvoc"},
      {kNoSuchFileDiagnostic, SubjectRole::kFileAnswer, "game.nes", "C:\\ROMS\\GAME.NES",
       "marvoc: no cartridge image: game.nes is /roms/ROMS/GAME.NES (no such file)"},
      {kNoSuchFileDiagnostic, SubjectRole::kFileAnswer, "empty.nes", "C:\\ROMS\\EMPTY.NES",
       "marvoc: no cartridge image: empty.nes is /roms/ROMS/EMPTY.NES (an empty file)"},
      // The directory answer is resolved here, from the current directory.
      {76, SubjectRole::kDirectoryAnswer, "games", "",
       "marvoc: error 76 (Path not found): games is /roms/ROMS/GAMES (no such directory)"},
      {76, SubjectRole::kDirectoryAnswer, "/home/u/roms", "",
       "marvoc: error 76 (Path not found): /home/u/roms is /roms/HOME/U/ROMS (no such "
       "directory); answers are DOS names on marvoc's drives: to use the host folder "
       "/home/u/roms, run MARVOC_DRIVE_C=/home/u/roms marvoc and press Enter at the first "
       "question"},
      {76, SubjectRole::kFileAnswer, "~/my roms/zelda.nes", "C:\\ROMS\\~\\MY ROMS\\ZELDA.NES",
       "marvoc: error 76 (Path not found): ~/my roms/zelda.nes is /roms/ROMS/~/MY ROMS/ZELDA.NES "
       "(no such directory); answers are DOS names on marvoc's drives: to use the host folder "
       "~/my roms, run MARVOC_DRIVE_C=~/'my roms' marvoc and answer zelda.nes"},
      // Resolution fails on a drive that does not exist: the drive alone is named.
      {68, SubjectRole::kFileAnswer, "d:game.nes", "",
       "marvoc: error 68 (Device unavailable): d:game.nes is on drive D:, which is not mapped "
       "(MARVOC_DRIVE_D=FOLDER maps it)"},
      {76, SubjectRole::kDirectoryAnswer, "E:\\ROMS", "",
       "marvoc: error 76 (Path not found): E:\\ROMS is on drive E:, which is not mapped "
       "(MARVOC_DRIVE_E=FOLDER maps it)"},
      {76, SubjectRole::kFileAnswer, "~bob", "C:\\ROMS\\~BOB",
       "marvoc: error 76 (Path not found): ~bob is /roms/ROMS/~BOB (no such file)"},
      // Resolution takes any byte before a colon for the drive letter.
      {68, SubjectRole::kFileAnswer, "\x01:game.nes", "",
       "marvoc: error 68 (Device unavailable): \\x01:game.nes is on no drive (they are A: to "
       "Z:)"},
      {53, SubjectRole::kListing, "*.nes", "C:\\ROMS\\*.NES",
       "marvoc: error 53 (File not found): nothing in C:\\ROMS\\ (/roms/ROMS) matches *.nes; "
       "the listing needs at least one .nes file there"},
      {57, SubjectRole::kListing, "*.nes", "C:\\ROMS\\*.NES",
       "marvoc: error 57 (Device I/O error): listing *.nes in C:\\ROMS\\ (/roms/ROMS)"},
      {64, SubjectRole::kFileAnswer, "a*.nes", "C:\\ROMS\\A*.NES",
       "marvoc: error 64 (Bad file name): a*.nes is no DOS file name (8 characters, a dot and 3 "
       "more; no * or ?)"},
      {52, SubjectRole::kFileAnswer, "", "",
       "marvoc: error 52 (Bad file name or number): the file answer is empty"},
      {62, SubjectRole::kQuestion, "Load which file?", "",
       "marvoc: error 62 (Input past end of file): standard input ended before the answer to "
       "\"Load which file?\""},
      {57, SubjectRole::kFileAnswer, "empty.nes", "C:\\ROMS\\EMPTY.NES",
       "marvoc: error 57 (Device I/O error): empty.nes is /roms/ROMS/EMPTY.NES"},
      {7, SubjectRole::kNone, "", "", "marvoc: error 7 (Out of memory)"},
      // Typed bytes are code page 437, and control bytes would act on a terminal: escaped, in
      // the host path too, which holds them as typed.
      {76, SubjectRole::kDirectoryAnswer, "\x82tudes", "",
       "marvoc: error 76 (Path not found): \\x82tudes is /roms/ROMS/\\x82TUDES (no such "
       "directory)"},
      {76, SubjectRole::kDirectoryAnswer, "a\x1b[2J", "",
       "marvoc: error 76 (Path not found): a\\x1B[2J is no DOS path"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.SetHostRoot('C', "/roms");
    fs.AddFile("C:\\ROMS\\EMPTY.NES");
    ASSERT_EQ(fs.SetCurrentDirectory("C:\\ROMS"), FsOutcome::kOk);
    const ErrorSubject subject{c.role, c.name, c.full_name, {}};
    EXPECT_EQ(ErrorDiagnosticLine(fs, c.number, subject, "/usr/share/marvoc"),
              std::string(c.line) + "\n")
        << c.name;
  }
}

// The cause an error carries says what its number leaves open, after what the host has at the
// name; a resource file that is there but could not be opened is no case for a copy.
TEST(ErrorDiagnostic, TheCauseFollowsWhatTheHostHasThere) {
  struct Case {
    int number;
    SubjectRole role;
    const char* name;
    const char* full_name;
    const char* cause;
    const char* line;
  };
  const Case cases[] = {
      {75, SubjectRole::kFileAnswer, "new.nes", "C:\\NEW.NES",
       "it cannot be created there: the file system is read-only",
       "marvoc: error 75 (Path/File access error): new.nes is /roms/NEW.NES (no such file; it "
       "cannot be created there: the file system is read-only)"},
      {75, SubjectRole::kFileAnswer, "sub", "C:\\SUB", "it is a directory",
       "marvoc: error 75 (Path/File access error): sub is /roms/SUB (it is a directory)"},
      {53, SubjectRole::kResourceFile, "C:OPCODES.RES", "C:\\OPCODES.RES", "too many open files",
       "marvoc: error 53 (File not found): C:OPCODES.RES is /roms/OPCODES.RES (too many open "
       "files)"},
      {53, SubjectRole::kListing, "*.nes", "C:\\*.NES", "too many open files",
       "marvoc: error 53 (File not found): listing *.nes in C:\\ (/roms): too many open files"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.SetHostRoot('C', "/roms");
    fs.AddDirectory("C:\\SUB");
    fs.AddFile("C:\\OPCODES.RES", "x");
    const ErrorSubject subject{c.role, c.name, c.full_name, c.cause};
    EXPECT_EQ(ErrorDiagnosticLine(fs, c.number, subject, "/usr/share/marvoc"),
              std::string(c.line) + "\n")
        << c.name;
  }
}

// The hint's command is ready to paste: the shell reads its folder back as the folder typed,
// whatever quotes, blanks or expansions the folder holds (a leading "~/" is the home folder).
TEST(ErrorDiagnostic, TheHintsCommandGivesTheShellTheFolderAsTyped) {
  const char* const folders[] = {
      "/home/o'brien/roms",
      "/tmp/it's 'quoted'",
      "/x/$HOME/`id`/$(id)",
      "/a\\b c",
      "/q\"uote\"",
      "~/my 'roms'",
      "~/plain",
      "/semi;colon&amp|pipe",
      "/''",
  };
  for (const std::string folder : folders) {
    MemoryFileSystem fs;
    const ErrorSubject subject{SubjectRole::kDirectoryAnswer, folder, {}, {}};
    const std::string line = ErrorDiagnosticLine(fs, 76, subject, "/usr/share/marvoc");
    const std::size_t start = line.find("MARVOC_DRIVE_C=");
    const std::size_t end = line.find(" marvoc and ");
    ASSERT_NE(start, std::string::npos) << line;
    ASSERT_NE(end, std::string::npos) << line;
    const std::string word = line.substr(start + 15, end - start - 15);
    const std::string command = "HOME=/home/u; printf %s " + word;
    FILE* shell = popen(command.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    std::string read_back;
    char buffer[256];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, shell)) > 0;) {
      read_back.append(buffer, got);
    }
    pclose(shell);
    const std::string expected = folder.starts_with("~/") ? "/home/u" + folder.substr(1) : folder;
    EXPECT_EQ(read_back, expected) << word;
  }
}

// A host path is kept as it is when a UTF-8 terminal shows it as characters, and escaped as a
// whole when it is not UTF-8 or holds a C1 control (U+009B would start a control sequence).
TEST(ErrorDiagnostic, HostPathsEscapedUnlessPlainUtf8) {
  struct Case {
    const char* root;
    const char* shown;
  };
  const Case cases[] = {
      {"/home/j\xC3\xBCrgen", "/home/j\xC3\xBCrgen"},
      {"/home/j\xFCrgen", "/home/j\\xFCrgen"},
      {"/home/\xC2\x9B"
       "2J",
       "/home/\\xC2\\x9B2J"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.SetHostRoot('C', c.root);
    const ErrorSubject subject{SubjectRole::kResourceFile, "C:OPCODES.RES", "C:\\OPCODES.RES", {}};
    EXPECT_EQ(ErrorDiagnosticLine(fs, 53, subject, "/usr/share/marvoc"),
              std::string("marvoc: error 53 (File not found): C:OPCODES.RES is ") + c.shown +
                  "/OPCODES.RES (no such file); a copy is in /usr/share/marvoc\n")
        << c.root;
  }
}

// The subject is what the innermost scope names; name resolution adds the full name of that
// name only; a run-time error carries the subject in force where it was raised.
TEST(ErrorDiagnostic, SubjectFollowsTheScopesAndTravelsWithTheError) {
  EXPECT_EQ(CurrentErrorSubject().role, SubjectRole::kNone);
  {
    const ErrorSubjectScope outer(SubjectRole::kFileAnswer, "game.nes");
    NoteResolvedName("other.nes", "C:\\OTHER.NES");
    EXPECT_EQ(CurrentErrorSubject().full_name, "");
    NoteResolvedName("game.nes", "C:\\GAME.NES");
    {
      const ErrorSubjectScope inner(SubjectRole::kQuestion, "Load which file?");
      EXPECT_EQ(CurrentErrorSubject().role, SubjectRole::kQuestion);
    }
    EXPECT_EQ(CurrentErrorSubject().full_name, "C:\\GAME.NES");
    try {
      RaiseRunTimeError(57);
      ADD_FAILURE();
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.subject().role, SubjectRole::kFileAnswer);
      EXPECT_EQ(e.subject().name, "game.nes");
      EXPECT_EQ(e.subject().full_name, "C:\\GAME.NES");
    }
  }
  EXPECT_EQ(CurrentErrorSubject().role, SubjectRole::kNone);
}

}  // namespace
}  // namespace marvoc
