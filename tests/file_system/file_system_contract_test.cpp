// The outcomes the FileSystem seam promises, checked against every implementation: the host
// file system on a temporary tree and the in-memory double that the other tests run on. A case
// that passes for one and fails for the other is a drift of the double from the host.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "file_system/file_system.h"
#include "file_system/file_system_queries.h"
#include "file_system/memory_file_system.h"
#include "linux_fs/host_file_system.h"
#include "linux_fs/temp_tree.h"
#include "linux_fs/unprivileged.h"

namespace marvoc {
namespace {

// A file system with drives C and D, both empty at the start, and a way to lay out entries on
// it. Paths are full names on those drives in upper case: "C:\ROMS\GAME.NES".
class World {
 public:
  virtual ~World() = default;
  virtual FileSystem& fs() = 0;
  // The host directory that HostPath gives for a drive's root.
  virtual std::string HostRoot(char letter) = 0;
  virtual void AddFile(std::string_view path, std::string_view contents = {},
                       bool read_only = false) = 0;
  virtual void AddDirectory(std::string_view path) = 0;
  // Whether the entry is there for another program to see: on the disk, not held in memory.
  virtual bool Exists(std::string_view path) = 0;
  // Puts a new file with `contents` in the place of the file at `path`, as another program
  // that renames its own file over it.
  virtual void ReplaceFile(std::string_view path, std::string_view contents) = 0;
  // Removes the file, as another program would.
  virtual void RemoveFile(std::string_view path) = 0;
  // Makes a directory one where the user cannot make or remove entries.
  virtual void MakeUnwritable(std::string_view path) = 0;
  // Runs `body` as a user without privileges (for whom an unwritable directory is one) and
  // gives back its text; nullopt when it could not run so.
  virtual std::optional<std::string> AsUser(const std::function<std::string()>& body) = 0;
};

class HostWorld final : public World {
 public:
  HostWorld() {
    tree_.MakeDirectory("c");
    tree_.MakeDirectory("d");
    fs_ = std::make_unique<HostFileSystem>(
        FakeEnvironment({{"MARVOC_DRIVE_C", tree_.Path("c")}, {"MARVOC_DRIVE_D", tree_.Path("d")}}),
        tree_.root());
  }
  FileSystem& fs() override { return *fs_; }
  std::string HostRoot(char letter) override {
    return tree_.Path(std::string(1, static_cast<char>(letter - 'A' + 'a')));
  }
  void AddFile(std::string_view path, std::string_view contents, bool read_only) override {
    tree_.Write(HostPath(path), std::string(contents));
    if (read_only) chmod(tree_.Path(HostPath(path)).c_str(), 0444);
  }
  void AddDirectory(std::string_view path) override { tree_.MakeDirectory(HostPath(path)); }
  bool Exists(std::string_view path) override { return tree_.Exists(HostPath(path)); }
  void ReplaceFile(std::string_view path, std::string_view contents) override {
    tree_.Write("c/.replacement", std::string(contents));
    std::rename(tree_.Path("c/.replacement").c_str(), tree_.Path(HostPath(path)).c_str());
  }
  void RemoveFile(std::string_view path) override {
    std::remove(tree_.Path(HostPath(path)).c_str());
  }
  void MakeUnwritable(std::string_view path) override {
    // The way down stays open to the unprivileged user.
    for (const char* open : {"", "c", "d"}) chmod(tree_.Path(open).c_str(), 0755);
    chmod(tree_.Path(HostPath(path)).c_str(), 0555);
  }
  std::optional<std::string> AsUser(const std::function<std::string()>& body) override {
    return RunUnprivileged(body);
  }

 private:
  // "C:\ROMS\GAME.NES" is c/ROMS/GAME.NES in the tree.
  static std::string HostPath(std::string_view path) {
    std::string host(1, static_cast<char>(path[0] - 'A' + 'a'));
    host += path.substr(2);
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
  }
  TempTree tree_;
  std::unique_ptr<HostFileSystem> fs_;
};

class MemoryWorld final : public World {
 public:
  MemoryWorld() { fs_.AddDrive('D'); }
  FileSystem& fs() override { return fs_; }
  std::string HostRoot(char letter) override {
    return std::string("/drive-") + static_cast<char>(letter - 'A' + 'a');
  }
  void AddFile(std::string_view path, std::string_view contents, bool read_only) override {
    // The host shows every ordinary file with the archive bit.
    fs_.AddFile(path, contents, attribute::kArchive | (read_only ? attribute::kReadOnly : 0));
  }
  void AddDirectory(std::string_view path) override { fs_.AddDirectory(path); }
  bool Exists(std::string_view path) override { return fs_.Exists(path) && !fs_.IsHeld(path); }
  void ReplaceFile(std::string_view path, std::string_view contents) override {
    fs_.ReplaceFile(path, contents);
  }
  void RemoveFile(std::string_view path) override { fs_.Delete(path); }
  void MakeUnwritable(std::string_view path) override { fs_.SetWritable(path, false); }
  std::optional<std::string> AsUser(const std::function<std::string()>& body) override {
    return body();
  }

 private:
  MemoryFileSystem fs_;
};

struct Implementation {
  const char* name;
  std::function<std::unique_ptr<World>()> make;
};

void PrintTo(const Implementation& implementation, std::ostream* out) {
  *out << implementation.name;
}

class FileSystemContract : public ::testing::TestWithParam<Implementation> {
 protected:
  FileSystemContract() : world_(GetParam().make()), fs_(world_->fs()) {}

  std::vector<DirectoryEntry> FindAll(std::string_view pattern,
                                      std::uint8_t mask = attribute::kDirectory) {
    return marvoc::FindAll(fs_, pattern, mask);
  }
  std::vector<std::string> Names(std::string_view pattern,
                                 std::uint8_t mask = attribute::kDirectory) {
    return marvoc::Names(FindAll(pattern, mask));
  }
  std::string CurrentDirectory(int drive = 3) { return marvoc::CurrentDirectory(fs_, drive); }
  std::string ReadWhole(std::string_view full_name) { return marvoc::ReadWhole(fs_, full_name); }

  std::unique_ptr<World> world_;
  FileSystem& fs_;
};

TEST_P(FileSystemContract, SetCurrentDirectoryReadsTheUsersText) {
  world_->AddDirectory("C:\\ROMS\\NES");
  world_->AddFile("C:\\FILE.TXT", "f");
  struct Step {
    const char* path;
    FsOutcome outcome;
    const char* current_after;
  };
  const Step steps[] = {
      {"C:", FsOutcome::kOk, ""},
      {"", FsOutcome::kOk, ""},
      {"c:\\roms", FsOutcome::kOk, "ROMS"},
      {"nes", FsOutcome::kOk, "ROMS\\NES"},
      {"..", FsOutcome::kOk, "ROMS"},
      {"C:", FsOutcome::kOk, "ROMS"},
      {"C:/roms/./NES/", FsOutcome::kOk, "ROMS\\NES"},
      {"\\", FsOutcome::kOk, ""},
      {".\\ROMS\\.", FsOutcome::kOk, "ROMS"},
      {"\\", FsOutcome::kOk, ""},
      {"..", FsOutcome::kPathNotFound, ""},
      {"C:\\ROMS\\..\\..", FsOutcome::kPathNotFound, ""},
      {"\\ROMS\\NOPE\\..", FsOutcome::kPathNotFound, ""},  // a missing directory is no step
      {"\\MISSING", FsOutcome::kPathNotFound, ""},
      {"\\FILE.TXT", FsOutcome::kPathNotFound, ""},
      {"...", FsOutcome::kPathNotFound, ""},  // never a step up
      {"*", FsOutcome::kPathNotFound, ""},
      {"C:\\ROMS.", FsOutcome::kOk, "ROMS"},  // a dot with no extension names the bare name
      {"\\ROMS\\\\NES", FsOutcome::kOk, "ROMS\\NES"},
      {"..\\..\\..", FsOutcome::kPathNotFound, "ROMS\\NES"},
      {"Q:\\", FsOutcome::kNoSuchDrive, "ROMS\\NES"},
      {"E:", FsOutcome::kNoSuchDrive, "ROMS\\NES"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(fs_.SetCurrentDirectory(step.path), step.outcome) << step.path;
    EXPECT_EQ(CurrentDirectory(), step.current_after) << step.path;
  }
}

TEST_P(FileSystemContract, EachDriveKeepsItsOwnCurrentDirectory) {
  world_->AddDirectory("C:\\ROMS");
  world_->AddDirectory("D:\\SUB");
  ASSERT_EQ(fs_.SetCurrentDirectory("C:\\ROMS"), FsOutcome::kOk);
  EXPECT_EQ(fs_.SetCurrentDirectory("d:sub"), FsOutcome::kOk);
  EXPECT_EQ(fs_.CurrentDrive(), 'C');
  EXPECT_EQ(CurrentDirectory(4), "SUB");
  EXPECT_EQ(CurrentDirectory(3), "ROMS");
  std::string directory;
  for (int drive : {0, 1, 5, 26, 27}) {
    EXPECT_EQ(fs_.GetCurrentDirectory(drive, directory), FsOutcome::kNoSuchDrive) << drive;
  }
  // A name without a leading separator is relative to its drive's current directory.
  world_->AddFile("D:\\SUB\\GAME.NES", "g");
  EXPECT_EQ(ReadWhole("D:GAME.NES"), "g");
  EXPECT_EQ(Names("D:*.*"), (std::vector<std::string>{".", "..", "GAME.NES"}));
}

// The host path a full name stands for, for messages: existing entries as found, the rest as
// given, and the outcome saying which component is missing.
TEST_P(FileSystemContract, HostPathNamesWhatAFullNameStandsFor) {
  world_->AddFile("C:\\ROMS\\GAME.NES", "g");
  world_->AddFile("D:\\OPCODES.RES", "o");
  ASSERT_EQ(fs_.SetCurrentDirectory("C:\\ROMS"), FsOutcome::kOk);
  const std::string c = world_->HostRoot('C');
  struct Case {
    const char* full_name;
    FsOutcome outcome;
    std::string host_path;
  };
  const Case cases[] = {
      {"C:\\ROMS\\GAME.NES", FsOutcome::kOk, c + "/ROMS/GAME.NES"},
      {"C:GAME.NES", FsOutcome::kOk, c + "/ROMS/GAME.NES"},  // from the current directory
      {"C:\\ROMS", FsOutcome::kOk, c + "/ROMS"},
      {"C:\\", FsOutcome::kOk, c},
      {"C:\\ROMS\\NEW.NES", FsOutcome::kFileNotFound, c + "/ROMS/NEW.NES"},
      {"C:\\ROMS\\*.NES", FsOutcome::kFileNotFound, c + "/ROMS/*.NES"},
      {"C:\\HOME\\U\\ROMS", FsOutcome::kPathNotFound, c + "/HOME/U/ROMS"},
      {"C:\\ROMS\\GAME.NES\\X", FsOutcome::kPathNotFound, c + "/ROMS/GAME.NES/X"},
      {"D:\\OPCODES.RES", FsOutcome::kOk, world_->HostRoot('D') + "/OPCODES.RES"},
      {"E:\\GAME.NES", FsOutcome::kNoSuchDrive, ""},
  };
  for (const Case& test : cases) {
    std::string host_path = "stale";
    EXPECT_EQ(fs_.HostPath(test.full_name, host_path), test.outcome) << test.full_name;
    EXPECT_EQ(host_path, test.host_path) << test.full_name;
  }
}

TEST_P(FileSystemContract, AFullNameIsWalkedOneEntryAtATime) {
  world_->AddDirectory("C:\\ROMS");
  world_->AddFile("C:\\FILE.TXT", "file");
  FileHandle handle;
  FindCursor cursor;
  DirectoryEntry entry;
  // Every directory on the way must be an entry that exists: no "." or "..", no empty
  // component, no file, nothing above the root.
  for (const char* name :
       {"C:\\..\\FILE.TXT", "C:\\ROMS\\..\\..\\FILE.TXT", "C:\\ROMS\\..\\FILE.TXT",
        "C:\\.\\FILE.TXT", "C:\\\\FILE.TXT", "C:\\FILE.TXT\\X", "C:\\NOPE\\X", "C:\\X///",
        "C:\\ROMS///", "C:FILE.TXT\\"}) {
    EXPECT_EQ(fs_.Open(name, OpenAccess::kReadOnly, handle), FsOutcome::kPathNotFound) << name;
    EXPECT_EQ(fs_.FindFirst(name, attribute::kDirectory, cursor, entry), FsOutcome::kPathNotFound)
        << name;
    EXPECT_EQ(Create(fs_, name), FsOutcome::kPathNotFound) << name;
    EXPECT_EQ(fs_.Delete(name), FsOutcome::kPathNotFound) << name;
  }
  EXPECT_FALSE(world_->Exists("C:\\X"));
  // A last component that names no entry is a missing file.
  for (const char* name : {"C:\\..", "C:\\ROMS\\.", "C:\\ROMS\\"}) {
    EXPECT_EQ(fs_.Open(name, OpenAccess::kReadOnly, handle), FsOutcome::kFileNotFound) << name;
    EXPECT_EQ(fs_.Delete(name), FsOutcome::kFileNotFound) << name;
  }
  EXPECT_EQ(fs_.Open("Q:\\FILE.TXT", OpenAccess::kReadOnly, handle), FsOutcome::kNoSuchDrive);
  EXPECT_EQ(fs_.FindFirst("E:\\*.*", 0, cursor, entry), FsOutcome::kNoSuchDrive);
  EXPECT_EQ(Create(fs_, "E:\\NEW.NES"), FsOutcome::kNoSuchDrive);
  EXPECT_EQ(fs_.Delete("E:\\FILE.TXT"), FsOutcome::kNoSuchDrive);
  EXPECT_EQ(ReadWhole("c:/FILE.TXT"), "file");  // the letter in either case, either separator
  // Names arrive upper-cased from name resolution: a lower-case name is another name.
  EXPECT_EQ(fs_.Open("C:\\file.txt", OpenAccess::kReadOnly, handle), FsOutcome::kFileNotFound);
}

TEST_P(FileSystemContract, FindListsWhatTheMaskAdmits) {
  // Made in name order: the host lists in that order, the double in the order of making.
  world_->AddFile("C:\\R\\A.NES", "", /*read_only=*/true);
  world_->AddDirectory("C:\\R\\D.NES");
  world_->AddFile("C:\\R\\GAME.NES", "g");
  world_->AddFile("C:\\R\\README", "r");
  // A file's entry may leave its read-only bit out (Open and Delete check it), so it is not
  // compared; that the read-only file is found at all is.
  std::vector<DirectoryEntry> found = FindAll("C:\\R\\*.*");
  for (DirectoryEntry& entry : found) entry.attributes &= ~attribute::kReadOnly;
  EXPECT_EQ(found, (std::vector<DirectoryEntry>{{".", attribute::kDirectory},
                                                {"..", attribute::kDirectory},
                                                {"A.NES", attribute::kArchive},
                                                {"D.NES", attribute::kDirectory},
                                                {"GAME.NES", attribute::kArchive},
                                                {"README", attribute::kArchive}}));
  EXPECT_EQ(Names("C:\\R\\*.*", 0), (std::vector<std::string>{"A.NES", "GAME.NES", "README"}));
  EXPECT_EQ(Names("C:\\R\\*.nes"), (std::vector<std::string>{"A.NES", "D.NES", "GAME.NES"}));
  EXPECT_EQ(Names("C:\\R\\*"), (std::vector<std::string>{".", "..", "README"}));
  EXPECT_EQ(Names("C:\\R\\GAME.NES"), std::vector<std::string>{"GAME.NES"});
  EXPECT_EQ(Names("C:\\*.*"), std::vector<std::string>{"R"});  // the root has no dot entries
  ASSERT_EQ(fs_.SetCurrentDirectory("R"), FsOutcome::kOk);
  EXPECT_EQ(Names("C:G*.NES"), std::vector<std::string>{"GAME.NES"});
}

TEST_P(FileSystemContract, FindTellsMissingPathsFromEmptyResults) {
  world_->AddFile("C:\\ROMS\\GAME.NES", "g");
  FindCursor cursor;
  DirectoryEntry entry;
  EXPECT_EQ(fs_.FindFirst("C:\\NOPE\\*.*", 0xFF, cursor, entry), FsOutcome::kPathNotFound);
  EXPECT_EQ(fs_.FindFirst("C:\\ROMS\\GAME.NES\\*.*", 0xFF, cursor, entry),
            FsOutcome::kPathNotFound);
  EXPECT_EQ(fs_.FindFirst("C:\\ROMS\\*.SMC", 0xFF, cursor, entry), FsOutcome::kNoMoreEntries);
  EXPECT_EQ(fs_.FindFirst("C:\\ROMS\\", 0xFF, cursor, entry), FsOutcome::kNoMoreEntries);
  ASSERT_EQ(fs_.FindFirst("C:\\ROMS\\GAME.NES", 0xFF, cursor, entry), FsOutcome::kOk);
  EXPECT_EQ(entry, (DirectoryEntry{"GAME.NES", attribute::kArchive}));
  EXPECT_EQ(fs_.FindNext(cursor, entry), FsOutcome::kNoMoreEntries);
  EXPECT_EQ(fs_.FindNext(cursor, entry), FsOutcome::kNoMoreEntries);
}

TEST_P(FileSystemContract, FreeSpaceComesInUnitsOf64SectorsOf512Bytes) {
  FreeSpace space;
  for (int drive : {3, 4}) {
    ASSERT_EQ(fs_.GetFreeSpace(drive, space), FsOutcome::kOk) << drive;
    EXPECT_EQ(space.sectors_per_unit, 64);
    EXPECT_EQ(space.bytes_per_sector, 512);
  }
  for (int drive : {0, 1, 5, 27}) {
    EXPECT_EQ(fs_.GetFreeSpace(drive, space), FsOutcome::kNoSuchDrive) << drive;
  }
}

TEST_P(FileSystemContract, OpenReadAndClose) {
  world_->AddFile("C:\\RO.BIN", "abc", /*read_only=*/true);
  world_->AddFile("C:\\RW.BIN", "xyz");
  world_->AddDirectory("C:\\ROMS");
  FileHandle handle;
  EXPECT_EQ(fs_.Open("C:\\ROMS", OpenAccess::kReadOnly, handle), FsOutcome::kIsDirectory);
  EXPECT_EQ(fs_.Open("C:\\MISSING.BIN", OpenAccess::kReadOnly, handle), FsOutcome::kFileNotFound);
  // A read-only file refuses write access but opens for reading.
  EXPECT_EQ(fs_.Open("C:\\RO.BIN", OpenAccess::kReadWrite, handle), FsOutcome::kAccessDenied);
  EXPECT_EQ(fs_.Open("C:\\RO.BIN", OpenAccess::kWriteOnly, handle), FsOutcome::kAccessDenied);
  ASSERT_EQ(fs_.Open("C:\\RW.BIN", OpenAccess::kReadWrite, handle), FsOutcome::kOk);
  EXPECT_EQ(fs_.Close(handle), FsOutcome::kOk);
  ASSERT_EQ(fs_.Open("C:\\RO.BIN", OpenAccess::kReadOnly, handle), FsOutcome::kOk);

  std::uint8_t buffer[8];
  struct Read {
    std::uint64_t offset;
    std::size_t size;
    const char* bytes;
  };
  // At or past the end a read gets nothing, which is no error.
  for (const Read& read :
       {Read{0, 8, "abc"}, Read{1, 1, "b"}, Read{2, 8, "c"}, Read{3, 8, ""}, Read{1000, 8, ""}}) {
    std::size_t got = 99;
    EXPECT_EQ(fs_.ReadAt(handle, read.offset, std::span(buffer, read.size), got), FsOutcome::kOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), read.bytes) << read.offset;
  }
  EXPECT_EQ(fs_.Close(handle), FsOutcome::kOk);
  EXPECT_EQ(fs_.Close(handle), FsOutcome::kAccessDenied);
  std::size_t got = 99;
  EXPECT_EQ(fs_.ReadAt(handle, 0, buffer, got), FsOutcome::kAccessDenied);
  EXPECT_EQ(got, 0u);
}

// The file made is the file system's own: found, listed and read like any other, and never on
// the disk, where another program could see it appear or swap its own file in for it.
TEST_P(FileSystemContract, CreateMakesAnEmptyFileHeldByTheFileSystemAlone) {
  world_->AddFile("C:\\GAME.NES", "keep me");
  world_->AddDirectory("C:\\ROMS");
  EXPECT_EQ(Create(fs_, "C:\\NEW.NES"), FsOutcome::kOk);
  EXPECT_EQ(FindAll("C:\\NEW.NES"),
            (std::vector<DirectoryEntry>{{"NEW.NES", attribute::kArchive}}));
  EXPECT_EQ(ReadWhole("C:\\NEW.NES"), "");
  EXPECT_FALSE(world_->Exists("C:\\NEW.NES"));
  EXPECT_EQ(Create(fs_, "C:\\ROMS\\NEW"), FsOutcome::kOk);
  EXPECT_EQ(Names("C:\\ROMS\\*.*", 0), std::vector<std::string>{"NEW"});
  EXPECT_FALSE(world_->Exists("C:\\ROMS\\NEW"));
  EXPECT_EQ(Create(fs_, "C:\\GAME.NES"), FsOutcome::kFileExists);  // and left as it is
  EXPECT_EQ(ReadWhole("C:\\GAME.NES"), "keep me");
  EXPECT_EQ(Create(fs_, "C:\\ROMS"), FsOutcome::kAccessDenied);
  EXPECT_EQ(Create(fs_, "C:\\NOPE\\NEW.NES"), FsOutcome::kPathNotFound);
  // Only an upper-case 8.3 name is made.
  for (const char* refused :
       {"C:\\*.NES", "C:\\GAM?.NES", "C:\\TOOLONGNAME.NES", "C:\\A.LONG", "C:\\new.nes", "C:\\"}) {
    EXPECT_EQ(Create(fs_, refused), FsOutcome::kAccessDenied) << refused;
  }
  EXPECT_EQ(Names("C:\\*.*", 0), (std::vector<std::string>{"GAME.NES", "NEW.NES"}));
}

TEST_P(FileSystemContract, ADotWithNoExtensionBehindItNamesTheBareName) {
  world_->AddFile("C:\\GAME", "bare");
  EXPECT_EQ(ReadWhole("C:\\GAME."), "bare");
  EXPECT_EQ(Create(fs_, "C:\\NEW."), FsOutcome::kOk);
  EXPECT_EQ(Names("C:\\NEW*.*", 0), std::vector<std::string>{"NEW"});
  EXPECT_EQ(fs_.Delete("C:\\NEW."), FsOutcome::kOk);
  EXPECT_EQ(Names("C:\\NEW*.*", 0), std::vector<std::string>{});
}

TEST_P(FileSystemContract, DeleteRemovesOrdinaryFilesOnly) {
  world_->AddFile("C:\\A.BIN");
  world_->AddFile("C:\\RO.BIN", "", /*read_only=*/true);
  world_->AddDirectory("C:\\D");
  EXPECT_EQ(fs_.Delete("C:\\A.BIN"), FsOutcome::kOk);
  EXPECT_FALSE(world_->Exists("C:\\A.BIN"));
  EXPECT_EQ(fs_.Delete("C:\\A.BIN"), FsOutcome::kFileNotFound);
  EXPECT_EQ(fs_.Delete("C:\\RO.BIN"), FsOutcome::kAccessDenied);
  EXPECT_EQ(fs_.Delete("C:\\D"), FsOutcome::kAccessDenied);
  EXPECT_EQ(fs_.Delete("C:\\NOPE\\X.BIN"), FsOutcome::kPathNotFound);
  EXPECT_TRUE(world_->Exists("C:\\RO.BIN"));
  EXPECT_TRUE(world_->Exists("C:\\D"));
}

// A DOS name is two blank-padded fields, so blanks that end a field are padding: the name with
// them is the name without them, for every operation. A blank before another character of its
// field is part of a name of its own.
TEST_P(FileSystemContract, BlanksThatEndANameFieldArePadding) {
  world_->AddFile("C:\\ROMS\\GAME.NES", "nes");
  world_->AddFile("C:\\ROMS\\GAME.NE", "ne");
  world_->AddFile("C:\\ROMS\\GAME", "bare");
  world_->AddFile("C:\\ROMS\\NEW.NES", "new");
  struct Case {
    const char* typed;
    const char* entry;
    const char* contents;
  };
  const Case cases[] = {
      {"C:\\ROMS\\GAME .NES", "GAME.NES", "nes"}, {"C:\\ROMS\\GAME    .NES", "GAME.NES", "nes"},
      {"C:\\ROMS\\GAME.NE ", "GAME.NE", "ne"},    {"C:\\ROMS\\GAME ", "GAME", "bare"},
      {"C:\\ROMS\\GAME. ", "GAME", "bare"},       {"C:\\ROMS \\GAME.NES", "GAME.NES", "nes"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadWhole(c.typed), c.contents) << c.typed;
    EXPECT_EQ(Names(c.typed), std::vector<std::string>{c.entry}) << c.typed;
    EXPECT_EQ(Create(fs_, c.typed), FsOutcome::kFileExists) << c.typed;
  }
  EXPECT_EQ(fs_.SetCurrentDirectory("\\ROMS "), FsOutcome::kOk);
  EXPECT_EQ(CurrentDirectory(), "ROMS");
  EXPECT_EQ(fs_.Delete("C:GAME. "), FsOutcome::kOk);
  EXPECT_FALSE(world_->Exists("C:\\ROMS\\GAME"));
  EXPECT_TRUE(world_->Exists("C:\\ROMS\\GAME.NE"));

  // NE W.NES is not NEW.NES: it is missing until it is made, and then it is a file of its own.
  FileHandle handle;
  EXPECT_EQ(fs_.Open("C:NE W.NES", OpenAccess::kReadOnly, handle), FsOutcome::kFileNotFound);
  EXPECT_EQ(Names("C:NE W.NES"), std::vector<std::string>{});
  ASSERT_EQ(Create(fs_, "C:NE W.NES"), FsOutcome::kOk);
  EXPECT_EQ(Names("C:NE*.NES"), (std::vector<std::string>{"NEW.NES", "NE W.NES"}));
  EXPECT_EQ(ReadWhole("C:NE W.NES"), "");
  EXPECT_EQ(fs_.Delete("C:NE W.NES"), FsOutcome::kOk);
  EXPECT_EQ(ReadWhole("C:NEW.NES"), "new");
}

TEST_P(FileSystemContract, DeleteCreatedRemovesOnlyTheFileThatCreateMade) {
  world_->AddFile("C:\\GAME.NES", "keep me");
  for (const char* name : {"C:\\NEW.NES", "C:\\NE W.NES", "C:\\N\x82W.NES"}) {
    SCOPED_TRACE(name);
    FileIdentity made;
    ASSERT_EQ(fs_.Create(name, made), FsOutcome::kOk);
    // The file opened under the name is the one made.
    FileHandle handle;
    FileIdentity opened;
    ASSERT_EQ(fs_.Open(name, OpenAccess::kReadWrite, handle), FsOutcome::kOk);
    EXPECT_EQ(fs_.Identify(handle, opened), FsOutcome::kOk);
    EXPECT_EQ(opened, made);
    // Another file never answers to that identity, under the same name or another.
    EXPECT_EQ(fs_.DeleteCreated("C:\\GAME.NES", made), FsOutcome::kFileNotFound);
    EXPECT_EQ(fs_.DeleteCreated(name, made), FsOutcome::kOk);
    EXPECT_EQ(fs_.Close(handle), FsOutcome::kOk);
    EXPECT_EQ(Names(name), std::vector<std::string>{});
    EXPECT_EQ(fs_.DeleteCreated(name, made), FsOutcome::kFileNotFound);
  }
  EXPECT_EQ(ReadWhole("C:\\GAME.NES"), "keep me");

  // Another program puts its own file under the name that was made: it takes the made one's
  // place, listed once, and stays.
  FileIdentity made;
  ASSERT_EQ(fs_.Create("C:\\RACE.NES", made), FsOutcome::kOk);
  world_->ReplaceFile("C:\\RACE.NES", "theirs");
  EXPECT_EQ(Names("C:\\RACE.NES"), std::vector<std::string>{"RACE.NES"});
  EXPECT_EQ(fs_.DeleteCreated("C:\\RACE.NES", made), FsOutcome::kFileNotFound);
  EXPECT_EQ(ReadWhole("C:\\RACE.NES"), "theirs");
  FileHandle handle;
  FileIdentity theirs;
  ASSERT_EQ(fs_.Open("C:\\RACE.NES", OpenAccess::kReadOnly, handle), FsOutcome::kOk);
  EXPECT_EQ(fs_.Identify(handle, theirs), FsOutcome::kOk);
  EXPECT_NE(theirs, made);
  EXPECT_EQ(fs_.Close(handle), FsOutcome::kOk);
  // Once the other program removes its file the name is missing: the made one went with it.
  world_->RemoveFile("C:\\RACE.NES");
  EXPECT_EQ(Names("C:\\RACE.NES"), std::vector<std::string>{});
}

// Where the user may make no entry, no name is made: neither one the host stores nor one kept
// in memory only, which gets the same refusal.
TEST_P(FileSystemContract, NothingIsCreatedWhereNoEntryMayBeMade) {
  world_->AddFile("C:\\RO\\GAME.NES", "nes");
  world_->MakeUnwritable("C:\\RO");
  FileSystem& fs = fs_;
  const std::optional<std::string> seen = world_->AsUser([&fs] {
    std::string seen;
    std::ostringstream out;
    for (const char* name : {"C:\\RO\\NEW.NES", "C:\\RO\\NE W.NES", "C:\\RO\\N\x82W.NES"}) {
      std::ostringstream created;
      PrintTo(Create(fs, name), &created);
      seen += created.str() + " ";
    }
    seen += std::to_string(marvoc::FindAll(fs, "C:\\RO\\*.*", 0).size()) + " ";
    // The existing file, under padding blanks, is there to open as ever.
    PrintTo(Create(fs, "C:\\RO\\GAME .NES"), &out);
    return seen + out.str() + " " + marvoc::ReadWhole(fs, "C:\\RO\\GAME .NES");
  });
  ASSERT_TRUE(seen.has_value()) << "the check could not run as an unprivileged user";
  EXPECT_EQ(*seen, "kAccessDenied kAccessDenied kAccessDenied 1 kFileExists nes");
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, FileSystemContract,
    ::testing::Values(
        Implementation{"Host", [] { return std::unique_ptr<World>(new HostWorld()); }},
        Implementation{"Memory", [] { return std::unique_ptr<World>(new MemoryWorld()); }}),
    [](const ::testing::TestParamInfo<Implementation>& info) { return info.param.name; });

}  // namespace
}  // namespace marvoc
