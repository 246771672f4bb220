#include "posix/directory_entries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "linux_fs/temp_tree.h"
#include "posix/descriptor.h"

namespace marvoc::posix {
namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Every entry but "." and "..", with its type; the descriptor listed stays open and usable.
TEST(DirectoryEntries, ReadsEveryEntryAndLeavesTheDescriptor) {
  TempTree tree;
  tree.Write("GAME.NES", "x");
  tree.Write(".hidden", "");
  tree.MakeDirectory("ROMS");
  tree.Link("LINK.NES", "GAME.NES");
  const Descriptor dir(::open(tree.root().c_str(), kDirectoryFlags));
  ASSERT_TRUE(dir.valid());

  std::map<std::string, unsigned char> seen;
  {
    DirectoryEntries entries(dir.get());
    while (const dirent* entry = entries.Next()) seen[entry->d_name] = entry->d_type;
    EXPECT_EQ(entries.error(), 0);
    EXPECT_EQ(entries.Next(), nullptr) << "the end stays the end";
    EXPECT_EQ(entries.error(), 0);
  }
  ASSERT_EQ(seen.size(), 4u);
  for (const auto& [name, type] : std::map<std::string, unsigned char>{
           {"GAME.NES", DT_REG}, {".hidden", DT_REG}, {"ROMS", DT_DIR}, {"LINK.NES", DT_LNK}}) {
    ASSERT_TRUE(seen.count(name)) << name;
    // A file system may leave the type out; when it gives one, it is the right one.
    if (seen[name] != DT_UNKNOWN) {
      EXPECT_EQ(seen[name], type) << name;
    }
  }
  struct stat status {};
  EXPECT_EQ(::fstatat(dir.get(), "GAME.NES", &status, 0), 0)
      << "the caller's descriptor was closed";

  // The same descriptor lists again from the start, though the first listing moved the offset
  // the duplicate shares with it.
  DirectoryEntries again(dir.get());
  int count = 0;
  while (again.Next() != nullptr) ++count;
  EXPECT_EQ(again.error(), 0);
  EXPECT_EQ(count, 4);
}

// What cannot be listed says why, and gives no entry.
TEST(DirectoryEntries, FailuresSayWhy) {
  TempTree tree;
  tree.Write("FILE.NES", "x");
  const Descriptor file(::open(tree.Path("FILE.NES").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(file.valid());
  const struct {
    const char* what;
    int fd;
    int error;
  } cases[] = {
      {"a file", file.get(), ENOTDIR},
      {"no descriptor", -1, EBADF},
  };
  for (const auto& c : cases) {
    DirectoryEntries entries(c.fd);
    EXPECT_EQ(entries.error(), c.error) << c.what;
    EXPECT_EQ(entries.Next(), nullptr) << c.what;
  }
}

}  // namespace
}  // namespace marvoc::posix
