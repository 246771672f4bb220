#include "linux_fs/host_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "file_system/file_system_queries.h"
#include "linux_fs/temp_tree.h"
#include "linux_fs/unprivileged.h"

namespace marvoc {
namespace {

constexpr std::uint8_t kAll = attribute::kHidden | attribute::kSystem | attribute::kDirectory;

TEST(HostFileSystemDrives, DriveCIsTheStartDirectoryWithoutItsVariable) {
  TempTree tree;
  tree.Write("GAME.NES", "g");
  HostFileSystem fs(FakeEnvironment({}), tree.root());
  EXPECT_EQ(fs.CurrentDrive(), 'C');
  std::string directory = "x";
  EXPECT_EQ(fs.GetCurrentDirectory(3, directory), FsOutcome::kOk);
  EXPECT_EQ(directory, "");
  EXPECT_EQ(ReadWhole(fs, "C:\\GAME.NES"), "g");
  for (int drive : {0, 1, 4, 26, 27}) {
    EXPECT_EQ(fs.GetCurrentDirectory(drive, directory), FsOutcome::kNoSuchDrive) << drive;
  }
}

TEST(HostFileSystemDrives, VariablesMapLettersOntoDirectories) {
  TempTree tree;
  tree.Write("c/WHICH.TXT", "c");
  tree.Write("d/WHICH.TXT", "d");
  tree.Write("start/rel/WHICH.TXT", "relative");
  HostFileSystem fs(FakeEnvironment({{"MARVOC_DRIVE_C", tree.Path("c")},
                                     {"MARVOC_DRIVE_D", tree.Path("d") + "/"},
                                     {"MARVOC_DRIVE_Z", "rel"},
                                     {"MARVOC_DRIVE_Q", ""}}),
                    tree.Path("start"));
  EXPECT_EQ(ReadWhole(fs, "C:\\WHICH.TXT"), "c");
  EXPECT_EQ(ReadWhole(fs, "D:/WHICH.TXT"), "d");
  EXPECT_EQ(ReadWhole(fs, "Z:\\WHICH.TXT"), "relative");
  DirectoryEntry entry;
  FindCursor cursor;
  FileHandle handle;
  for (const char* missing : {"Q:\\WHICH.TXT", "E:\\WHICH.TXT"}) {
    EXPECT_EQ(fs.Open(missing, OpenAccess::kReadOnly, handle), FsOutcome::kNoSuchDrive);
    EXPECT_EQ(fs.FindFirst(missing, 0, cursor, entry), FsOutcome::kNoSuchDrive);
  }
  EXPECT_EQ(fs.SetCurrentDirectory("E:"), FsOutcome::kNoSuchDrive);
}

TEST(HostFileSystemDrives, AVariableNamingAMissingDirectoryIsNoDriveUntilItExists) {
  TempTree tree;
  HostFileSystem fs(FakeEnvironment({{"MARVOC_DRIVE_C", tree.Path("gone")},
                                     {"MARVOC_DRIVE_E", tree.Path("later")}}),
                    tree.root());
  std::string directory;
  FreeSpace space;
  FindCursor cursor;
  DirectoryEntry entry;
  EXPECT_EQ(fs.GetCurrentDirectory(3, directory), FsOutcome::kNoSuchDrive);
  EXPECT_EQ(fs.SetCurrentDirectory("C:"), FsOutcome::kNoSuchDrive);
  EXPECT_EQ(fs.GetFreeSpace(5, space), FsOutcome::kNoSuchDrive);
  EXPECT_EQ(fs.FindFirst("E:\\*.*", kAll, cursor, entry), FsOutcome::kNoSuchDrive);
  tree.Write("later/X.NES", "x");
  EXPECT_EQ(fs.GetCurrentDirectory(5, directory), FsOutcome::kOk);
  EXPECT_EQ(Names(FindAll(fs, "E:\\*.*")), std::vector<std::string>{"X.NES"});
}

class HostFileSystemTree : public ::testing::Test {
 protected:
  HostFileSystemTree() {
    tree_.MakeDirectory("drive/roms/nes");
    tree_.MakeDirectory("drive/Legend Games");
    tree_.Write("drive/file.txt", "file");
    tree_.Write("secret.txt", "above the root");
  }
  HostFileSystem MakeFs() {
    return HostFileSystem(FakeEnvironment({{"MARVOC_DRIVE_C", tree_.Path("drive")}}), tree_.root());
  }
  TempTree tree_;
};

TEST_F(HostFileSystemTree, ADirectoryWithALongHostNameIsEnteredByItsAlias) {
  HostFileSystem fs = MakeFs();
  EXPECT_EQ(fs.SetCurrentDirectory("Legend Games"), FsOutcome::kPathNotFound);
  EXPECT_EQ(CurrentDirectory(fs), "");
  EXPECT_EQ(fs.SetCurrentDirectory("legend~1"), FsOutcome::kOk);
  EXPECT_EQ(CurrentDirectory(fs), "LEGEND~1");
}

TEST_F(HostFileSystemTree, NoNameReachesAboveTheRoot) {
  HostFileSystem fs = MakeFs();
  FileHandle handle;
  FindCursor cursor;
  DirectoryEntry entry;
  for (const char* name : {"C:\\..\\SECRET.TXT", "C:\\ROMS\\..\\..\\SECRET.TXT"}) {
    EXPECT_EQ(fs.Open(name, OpenAccess::kReadOnly, handle), FsOutcome::kPathNotFound) << name;
    EXPECT_EQ(fs.FindFirst(name, kAll, cursor, entry), FsOutcome::kPathNotFound) << name;
    EXPECT_EQ(Create(fs, name), FsOutcome::kPathNotFound) << name;
    EXPECT_EQ(fs.Delete(name), FsOutcome::kPathNotFound) << name;
  }
  EXPECT_EQ(ReadWhole(fs, "C:\\FILE.TXT"), "file");
  EXPECT_TRUE(tree_.Exists("secret.txt"));
}

// Symbolic links inside a drive count only when they lead to a place inside its root; every
// other link is a system entry: not listed, not opened, not entered, not created over, not
// deleted.
TEST(HostFileSystemLinks, NoLinkLeadsOutOfTheDrive) {
  TempTree tree;
  tree.Write("drive/roms/GAME.NES", "inside");
  tree.Write("outside/GAME.NES", "outside");
  tree.Link("drive/OUT.NES", "../outside/GAME.NES");
  tree.Link("drive/OUTDIR", "../outside");
  tree.Link("drive/ABS", tree.Path("outside"));
  tree.Link("drive/DANGLE.NES", "missing");
  tree.Link("drive/IN.NES", "roms/GAME.NES");
  tree.Link("drive/INDIR", tree.Path("drive/roms"));
  tree.Link("drive/roms/UP", "..");
  tree.Link("drive/roms/UPUP", "../..");
  tree.Link("linked-root", "drive");
  // Inside by a way through other links, and links that end nowhere.
  tree.Link("drive/VIA", tree.Path("linked-root/roms/UP/INDIR"));
  tree.Link("drive/roms/CHAIN.NES", "../INDIR/./../IN.NES");
  tree.Link("drive/LOOP", "LOOP");
  for (const std::string& root : {tree.Path("drive"), tree.Path("linked-root")}) {
    SCOPED_TRACE(root);
    HostFileSystem fs(FakeEnvironment({{"MARVOC_DRIVE_C", root}}), tree.root());
    EXPECT_EQ(FindAll(fs, "C:\\*.*", kAll),
              (std::vector<DirectoryEntry>{{"ABS", attribute::kSystem},
                                           {"DANGLE.NES", attribute::kSystem},
                                           {"IN.NES", attribute::kArchive},
                                           {"INDIR", attribute::kDirectory},
                                           {"LOOP", attribute::kSystem},
                                           {"OUT.NES", attribute::kSystem},
                                           {"OUTDIR", attribute::kSystem},
                                           {"VIA", attribute::kDirectory},
                                           {"ROMS", attribute::kDirectory}}));
    EXPECT_EQ(Names(FindAll(fs, "C:\\*.NES")), std::vector<std::string>{"IN.NES"});
    EXPECT_EQ(ReadWhole(fs, "C:\\IN.NES"), "inside");
    EXPECT_EQ(ReadWhole(fs, "C:\\INDIR\\GAME.NES"), "inside");
    EXPECT_EQ(ReadWhole(fs, "C:\\ROMS\\UP\\ROMS\\GAME.NES"), "inside");
    EXPECT_EQ(ReadWhole(fs, "C:\\VIA\\GAME.NES"), "inside");
    EXPECT_EQ(ReadWhole(fs, "C:\\ROMS\\CHAIN.NES"), "inside");

    FileHandle handle;
    FindCursor cursor;
    DirectoryEntry entry;
    for (OpenAccess access : {OpenAccess::kReadWrite, OpenAccess::kReadOnly}) {
      EXPECT_EQ(fs.Open("C:\\OUT.NES", access, handle), FsOutcome::kAccessDenied);
    }
    EXPECT_EQ(Create(fs, "C:\\OUT.NES"), FsOutcome::kAccessDenied);
    EXPECT_EQ(fs.Delete("C:\\OUT.NES"), FsOutcome::kFileNotFound);
    for (const char* outside :
         {"C:\\OUTDIR\\GAME.NES", "C:\\ABS\\GAME.NES", "C:\\ROMS\\UPUP\\OUTSIDE\\GAME.NES"}) {
      EXPECT_EQ(fs.Open(outside, OpenAccess::kReadOnly, handle), FsOutcome::kPathNotFound)
          << outside;
      EXPECT_EQ(fs.FindFirst(outside, kAll, cursor, entry), FsOutcome::kPathNotFound) << outside;
      EXPECT_EQ(Create(fs, outside), FsOutcome::kPathNotFound) << outside;
      EXPECT_EQ(fs.Delete(outside), FsOutcome::kPathNotFound) << outside;
    }
    for (const char* outside : {"OUTDIR", "C:\\ABS", "\\ROMS\\UPUP", "DANGLE.NES", "LOOP"}) {
      EXPECT_EQ(fs.SetCurrentDirectory(outside), FsOutcome::kPathNotFound) << outside;
    }
    EXPECT_EQ(CurrentDirectory(fs), "");
    EXPECT_EQ(fs.SetCurrentDirectory("INDIR"), FsOutcome::kOk);
    EXPECT_EQ(fs.SetCurrentDirectory("\\ROMS\\UP"), FsOutcome::kOk);
    EXPECT_EQ(CurrentDirectory(fs), "ROMS\\UP");
  }
  HostFileSystem outside(FakeEnvironment({{"MARVOC_DRIVE_C", tree.Path("outside")}}), tree.root());
  EXPECT_EQ(ReadWhole(outside, "C:\\GAME.NES"), "outside");  // untouched
  EXPECT_TRUE(tree.Exists("drive/OUT.NES"));
  EXPECT_FALSE(tree.Exists("outside/OUT.NES"));
}

TEST_F(HostFileSystemTree, SearchPermissionIsNeededToEnterADirectory) {
  tree_.MakeDirectory("drive/locked");
  // The way down stays open to the unprivileged user; ROMS can be listed but not entered,
  // LOCKED neither.
  for (const char* open : {"", "drive"}) chmod(tree_.Path(open).c_str(), 0755);
  chmod(tree_.Path("drive/roms").c_str(), 0600);
  chmod(tree_.Path("drive/locked").c_str(), 0000);
  const std::optional<std::string> seen = RunUnprivileged([this] {
    HostFileSystem fs = MakeFs();
    FindCursor cursor;
    DirectoryEntry entry;
    const FsOutcome enter = fs.SetCurrentDirectory("\\ROMS");
    const FsOutcome find = fs.FindFirst("C:\\LOCKED\\*.*", kAll, cursor, entry);
    return std::to_string(static_cast<int>(enter)) + " " + std::to_string(static_cast<int>(find)) +
           " [" + CurrentDirectory(fs) + "]";
  });
  ASSERT_TRUE(seen.has_value()) << "the check could not run as an unprivileged user";
  const std::string denied = std::to_string(static_cast<int>(FsOutcome::kAccessDenied));
  EXPECT_EQ(*seen, denied + " " + denied + " []");
}

TEST(HostFileSystemNames, LongAndOddHostNamesAreListedAndOpenedByTheirAliases) {
  TempTree tree;
  const std::vector<std::string> host_names = {"Legend of Zelda, The (USA).nes",
                                               "Super Mario Bros. (World).nes",
                                               "contra.nes",
                                               "Mixed.Nes",
                                               "my game.nes",
                                               "a.b.c.nes",
                                               "caf\xC3\xA9.nes",
                                               "METROID.NES",
                                               "metroid.nes",
                                               "Excitebike (JU) [!].nes"};
  for (const std::string& name : host_names) tree.Write(name, name);
  HostFileSystem fs(FakeEnvironment({}), tree.root());

  std::vector<DirectoryEntry> listed = FindAll(fs, "C:\\*.NES");
  // Host-name (byte) order; the plain upper-case name wins over its lower-case twin.
  EXPECT_EQ(Names(listed),
            (std::vector<std::string>{"EXCITE~1.NES", "LEGEND~1.NES", "METROID.NES", "MIXED.NES",
                                      "SUPERM~1.NES", "ABC~1.NES", "CAF~1.NES", "CONTRA.NES",
                                      "METROI~1.NES", "MYGAME~1.NES"}));
  for (const DirectoryEntry& entry : listed) EXPECT_EQ(entry.attributes, attribute::kArchive);

  EXPECT_EQ(ReadWhole(fs, "C:\\LEGEND~1.NES"), "Legend of Zelda, The (USA).nes");
  EXPECT_EQ(ReadWhole(fs, "C:\\SUPERM~1.NES"), "Super Mario Bros. (World).nes");
  EXPECT_EQ(ReadWhole(fs, "C:\\MIXED.NES"), "Mixed.Nes");
  EXPECT_EQ(ReadWhole(fs, "C:/CONTRA.NES"), "contra.nes");
  EXPECT_EQ(ReadWhole(fs, "C:\\METROID.NES"), "METROID.NES");
  EXPECT_EQ(ReadWhole(fs, "C:\\METROI~1.NES"), "metroid.nes");
  EXPECT_EQ(ReadWhole(fs, "C:\\CAF~1.NES"), "caf\xC3\xA9.nes");
  FileHandle handle;
  EXPECT_EQ(fs.Open("C:\\contra.nes", OpenAccess::kReadOnly, handle), FsOutcome::kFileNotFound)
      << "names arrive upper-cased; the host name itself is not a key";
}

TEST(HostFileSystemNames, HundredsOfNamesSharingAPrefixStayDistinctAndStable) {
  TempTree tree;
  for (int i = 0; i < 400; ++i) {
    std::string name = "Super Mario Bros. (Hack " + std::to_string(i) + ").nes";
    tree.Write(name, name);
  }
  std::vector<DirectoryEntry> first;
  {
    HostFileSystem fs(FakeEnvironment({}), tree.root());
    first = FindAll(fs, "C:\\*.*");
  }
  HostFileSystem fs(FakeEnvironment({}), tree.root());
  std::vector<DirectoryEntry> second = FindAll(fs, "C:\\*.*");
  EXPECT_EQ(first, second);
  std::vector<std::string> names = Names(second);
  ASSERT_EQ(names.size(), 400u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 400u);

  // Host-name order: "(Hack 0)", "(Hack 1)", "(Hack 10)", "(Hack 100)", ...
  std::vector<std::string> host_names;
  for (int i = 0; i < 400; ++i) {
    host_names.push_back("Super Mario Bros. (Hack " + std::to_string(i) + ").nes");
  }
  std::sort(host_names.begin(), host_names.end());
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_EQ(ReadWhole(fs, "C:\\" + names[i]), host_names[i]) << names[i];
  }
}

TEST(HostFileSystemEntries, AttributesFollowTheHostFile) {
  TempTree tree;
  tree.MakeDirectory("ROMS");
  tree.MakeDirectory("LOCKED");
  chmod(tree.Path("LOCKED").c_str(), 0555);
  tree.Write("PLAIN.NES", "p");
  tree.Write("RDONLY.NES", "r");
  chmod(tree.Path("RDONLY.NES").c_str(), 0444);
  tree.Write(".hidden.nes", "h");
  ASSERT_EQ(mkfifo(tree.Path("PIPE.NES").c_str(), 0644), 0);
  HostFileSystem fs(FakeEnvironment({}), tree.root());

  std::vector<DirectoryEntry> everything = FindAll(fs, "C:\\*.*", kAll);
  EXPECT_EQ(everything, (std::vector<DirectoryEntry>{
                            {"HIDDEN~1.NES", attribute::kHidden | attribute::kArchive},
                            // A directory is never read-only, writable or not.
                            {"LOCKED", attribute::kDirectory},
                            {"PIPE.NES", attribute::kSystem},
                            {"PLAIN.NES", attribute::kArchive},
                            // A search leaves a file's read-only bit to Open and Delete.
                            {"RDONLY.NES", attribute::kArchive},
                            {"ROMS", attribute::kDirectory},
                        }));
  // Without the bits in the mask, hidden, system and directory entries stay out.
  EXPECT_EQ(Names(FindAll(fs, "C:\\*.*", 0)),
            (std::vector<std::string>{"PLAIN.NES", "RDONLY.NES"}));
  EXPECT_EQ(Names(FindAll(fs, "C:\\*.NES", attribute::kDirectory)),
            (std::vector<std::string>{"PLAIN.NES", "RDONLY.NES"}));
}

TEST(HostFileSystemSpace, FreeSpaceIsTheUsersBytesInUnitsOf32K) {
  TempTree tree;
  HostFileSystem fs(FakeEnvironment({}), tree.root());
  FreeSpace space;
  ASSERT_EQ(fs.GetFreeSpace(3, space), FsOutcome::kOk);
  EXPECT_EQ(space.sectors_per_unit, 64);
  EXPECT_EQ(space.bytes_per_sector, 512);
  struct statvfs status;
  ASSERT_EQ(statvfs(tree.root().c_str(), &status), 0);
  std::uint64_t expected =
      std::min<std::uint64_t>(std::uint64_t{status.f_bavail} * status.f_frsize / 32768, 65535);
  // Other processes may use the disk meanwhile: allow a little movement.
  EXPECT_NEAR(static_cast<double>(space.free_units), static_cast<double>(expected), 64.0);
  EXPECT_EQ(fs.GetFreeSpace(4, space), FsOutcome::kNoSuchDrive);
}

TEST(HostFileSystemFiles, OpenTouchesNoFifo) {
  TempTree tree;
  ASSERT_EQ(mkfifo(tree.Path("PIPE.NES").c_str(), 0644), 0);
  HostFileSystem fs(FakeEnvironment({}), tree.root());
  FileHandle handle;
  for (OpenAccess access : {OpenAccess::kReadOnly, OpenAccess::kWriteOnly}) {
    EXPECT_EQ(fs.Open("C:\\PIPE.NES", access, handle), FsOutcome::kAccessDenied);
  }
}

// A create makes nothing on the disk: the folder keeps its entries and its times, and the new
// file is this object's own, under the bare name for "NEW.".
TEST(HostFileSystemFiles, CreateMakesNothingOnTheDiskAndLeavesAnyCaseOfTheNameAlone) {
  TempTree tree;
  tree.Write("game.nes", "keep me");
  HostFileSystem fs(FakeEnvironment({}), tree.root());
  struct stat before;
  ASSERT_EQ(stat(tree.root().c_str(), &before), 0);
  EXPECT_EQ(Create(fs, "C:\\NEW.NES"), FsOutcome::kOk);
  EXPECT_EQ(Create(fs, "C:\\GAME.NES"), FsOutcome::kFileExists);  // game.nes: left alone
  EXPECT_EQ(ReadWhole(fs, "C:\\GAME.NES"), "keep me");
  EXPECT_EQ(Create(fs, "C:\\NEW."), FsOutcome::kOk);  // the bare name, never "NEW."
  EXPECT_EQ(Names(FindAll(fs, "C:\\*.*", 0)),
            (std::vector<std::string>{"GAME.NES", "NEW", "NEW.NES"}));
  EXPECT_EQ(ReadWhole(fs, "C:\\NEW.NES"), "");
  std::set<std::string> on_disk;
  for (const auto& entry : std::filesystem::directory_iterator(tree.root())) {
    on_disk.insert(entry.path().filename().string());
  }
  EXPECT_EQ(on_disk, std::set<std::string>{"game.nes"});
  struct stat after;
  ASSERT_EQ(stat(tree.root().c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
}

// A held file belongs to its folder, not to the folder's inode number: a folder made later in
// the place of a removed one, under the same number, holds nothing (the birth time tells them
// apart).
TEST(HostFileSystemFiles, AFolderThatReusesARemovedOnesInodeHoldsNoneOfItsFiles) {
  TempTree tree;
  HostFileSystem fs(FakeEnvironment({}), tree.root());
  const std::string sub = tree.Path("SUB");
  if (!RecordsBirthTimes(tree.root())) GTEST_SKIP() << "the file system records no birth times";
  for (int attempt = 0; attempt < 200; ++attempt) {
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    struct stat first;
    ASSERT_EQ(stat(sub.c_str(), &first), 0);
    if (Create(fs, "C:\\SUB\\HELD.NES") != FsOutcome::kOk) {
      ADD_FAILURE() << "create refused";
      return;
    }
    ASSERT_EQ(rmdir(sub.c_str()), 0);
    // A tick of the clock that stamps births later (see host_files_test.cpp).
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    struct stat second;
    ASSERT_EQ(stat(sub.c_str(), &second), 0);
    if (second.st_ino == first.st_ino) {
      EXPECT_EQ(Names(FindAll(fs, "C:\\SUB\\*.*", 0)), std::vector<std::string>{});
      EXPECT_EQ(ReadWhole(fs, "C:\\SUB\\HELD.NES"), "<no open>");
      return;
    }
    ASSERT_EQ(rmdir(sub.c_str()), 0);
  }
  GTEST_SKIP() << "the file system gave no removed folder's inode number to a new one";
}

// The created file is an ordinary one whatever the umask says, so that it opens for reading
// and writing and can be removed again.
TEST(HostFileSystemFiles, CreatedFilesAreOrdinaryUnderAnyUmask) {
  TempTree tree;
  HostFileSystem fs(FakeEnvironment({}), tree.root());
  for (mode_t mask : {0222, 0444, 0777}) {
    SCOPED_TRACE(mask);
    const mode_t saved = umask(mask);
    const FsOutcome created = Create(fs, "C:\\NEW.NES");
    umask(saved);
    ASSERT_EQ(created, FsOutcome::kOk);
    EXPECT_EQ(FindAll(fs, "C:\\NEW.NES"),
              (std::vector<DirectoryEntry>{{"NEW.NES", attribute::kArchive}}));
    FileHandle handle;
    ASSERT_EQ(fs.Open("C:\\NEW.NES", OpenAccess::kReadWrite, handle), FsOutcome::kOk);
    EXPECT_EQ(fs.Close(handle), FsOutcome::kOk);
    EXPECT_EQ(fs.Delete("C:\\NEW.NES"), FsOutcome::kOk);
    EXPECT_FALSE(tree.Exists("NEW.NES"));
  }
}

// A name with a blank or a high byte would come back from the host only under an alias: the
// file created under it is kept in memory, never on disk, and behaves as an empty file.
TEST(HostFileSystemFiles, NamesTheHostCannotHoldAreCreatedInMemoryOnly) {
  TempTree tree;
  tree.MakeDirectory("ROMS");
  HostFileSystem fs(FakeEnvironment({}), tree.root());
  for (const std::string name : {"C:\\ROMS\\\x82T\xE9.NES", "C:\\ROMS\\MY GAME.NES"}) {
    SCOPED_TRACE(name);
    const std::string short_name = name.substr(8);
    ASSERT_EQ(Create(fs, name), FsOutcome::kOk);
    EXPECT_EQ(Create(fs, name), FsOutcome::kFileExists);
    EXPECT_TRUE(std::filesystem::is_empty(tree.Path("ROMS")));
    EXPECT_EQ(FindAll(fs, "C:\\ROMS\\*.NES"),
              (std::vector<DirectoryEntry>{{short_name, attribute::kArchive}}));
    EXPECT_TRUE(FindAll(fs, "C:\\*.NES").empty()) << "held in its own directory only";
    EXPECT_EQ(ReadWhole(fs, name), "");
    FileHandle handle;
    ASSERT_EQ(fs.Open(name, OpenAccess::kReadWrite, handle), FsOutcome::kOk);
    EXPECT_EQ(fs.Close(handle), FsOutcome::kOk);
    EXPECT_EQ(fs.Delete(name), FsOutcome::kOk);
    EXPECT_EQ(fs.Open(name, OpenAccess::kReadOnly, handle), FsOutcome::kFileNotFound);
    EXPECT_EQ(fs.Delete(name), FsOutcome::kFileNotFound);
  }
  EXPECT_EQ(Create(fs, "C:\\ROMS\\A*B.NES"), FsOutcome::kAccessDenied);
}

TEST(HostFileSystemFiles, DeleteRemovesByAliasAndLeavesHiddenFilesAndFifos) {
  TempTree tree;
  tree.Write("Super Mario Bros. (World).nes", "long");
  tree.Write("Super Mario Bros. (Japan).nes", "other");
  tree.Write(".hidden", "h");
  ASSERT_EQ(mkfifo(tree.Path("PIPE").c_str(), 0644), 0);
  HostFileSystem fs(FakeEnvironment({}), tree.root());
  // (Japan) sorts first, so (World) is SUPERM~2.NES.
  EXPECT_EQ(fs.Delete("C:\\SUPERM~2.NES"), FsOutcome::kOk);
  EXPECT_FALSE(tree.Exists("Super Mario Bros. (World).nes"));
  EXPECT_TRUE(tree.Exists("Super Mario Bros. (Japan).nes"));
  EXPECT_EQ(fs.Delete("C:\\SUPERM~2.NES"), FsOutcome::kFileNotFound);
  EXPECT_EQ(fs.Delete("C:\\PIPE"), FsOutcome::kFileNotFound);
  EXPECT_EQ(fs.Delete("C:\\HIDDEN~1"), FsOutcome::kFileNotFound);
  for (const char* kept : {".hidden", "PIPE"}) {
    EXPECT_TRUE(tree.Exists(kept)) << kept;
  }
}

}  // namespace
}  // namespace marvoc
