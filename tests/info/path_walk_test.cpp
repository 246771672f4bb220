#include "info/path_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux_fs/temp_tree.h"
#include "linux_fs/unprivileged.h"
#include "posix/open_descriptors.h"

namespace marvoc::info {
namespace {

// Every item of a walk, paths made relative to the tree; "!" marks an item with an error.
std::vector<std::string> Walk(const TempTree& tree, std::vector<std::string> paths) {
  PathWalk walk(std::move(paths));
  std::vector<std::string> items;
  while (std::optional<WalkItem> item = walk.Next()) {
    std::string path = item->path;
    if (path.starts_with(tree.root() + "/")) path.erase(0, tree.root().size() + 1);
    items.push_back(item->error.empty() ? path : "!" + path);
    if (items.size() > 100) break;  // an endless walk fails the comparison instead of hanging
  }
  return items;
}

TEST(PathWalk, TreeInHostNameOrderWithNesNamesInAnyCase) {
  TempTree tree;
  for (const char* name : {"b.nes", "A.NES", "a.Nes", "c.txt", "nes", "x.nes.bak", ".hidden.nes",
                           "sub/z.nes", "sub/deeper/y.NeS", "sub/readme", "sub2/w.nes"}) {
    tree.Write(name, "data");
  }
  tree.MakeDirectory("empty");
  tree.MakeDirectory("dir.nes");  // a directory is walked, never read as a file
  tree.Write("dir.nes/in.nes", "data");
  EXPECT_EQ(Walk(tree, {tree.root()}),
            (std::vector<std::string>{".hidden.nes", "A.NES", "a.Nes", "b.nes", "dir.nes/in.nes",
                                      "sub/deeper/y.NeS", "sub/z.nes", "sub2/w.nes"}));
}

TEST(PathWalk, PathsAsGivenInTheirOrder) {
  TempTree tree;
  tree.Write("d/one.nes", "data");
  tree.Write("file.bin", "data");
  // A file PATH is taken whatever its name; a missing one is left for the reader to refuse.
  EXPECT_EQ(Walk(tree, {tree.Path("file.bin"), tree.Path("missing"), tree.Path("d/")}),
            (std::vector<std::string>{"file.bin", "missing", "d/one.nes"}));
}

TEST(PathWalk, LinkLoopsAreNotEntered) {
  TempTree tree;
  tree.Write("roms/a.nes", "data");
  tree.Link("roms/loop", "..");
  tree.Link("roms/self", ".");
  tree.Link("roms/linked.nes", "a.nes");      // a link to a file is read
  tree.Link("roms/dir-link.nes", "../roms");  // a link to a directory is not
  tree.Link("roms/dangling.nes", "nowhere");  // reading it will say why
  EXPECT_EQ(Walk(tree, {tree.root()}),
            (std::vector<std::string>{"roms/a.nes", "roms/dangling.nes", "roms/linked.nes"}));
  // A PATH that is a link to a directory is followed.
  tree.Link("top", "roms");
  EXPECT_EQ(Walk(tree, {tree.Path("top")}),
            (std::vector<std::string>{"top/a.nes", "top/dangling.nes", "top/linked.nes"}));
}

// Each directory's descriptor is closed once the walk leaves it, and every one still open when
// a walk is dropped half way.
TEST(PathWalk, ClosesEveryDirectory) {
  TempTree tree;
  tree.Write("a/b/c/deep.nes", "data");
  tree.Write("a/b/c2/other.nes", "data");
  tree.Write("z/last.nes", "data");
  const int before = posix::OpenDescriptors();
  ASSERT_GT(before, 0);
  EXPECT_EQ(Walk(tree, {tree.root(), tree.Path("a/b")}).size(), 5u);
  EXPECT_EQ(posix::OpenDescriptors(), before) << "after a whole walk";
  {
    PathWalk walk({tree.root()});
    ASSERT_TRUE(walk.Next().has_value());  // a/b/c/deep.nes: four directories open
    EXPECT_EQ(posix::OpenDescriptors(), before + 4);
  }
  EXPECT_EQ(posix::OpenDescriptors(), before) << "after a walk dropped half way";
}

// A directory that cannot be read is one error item; the walk goes on after it.
TEST(PathWalk, UnreadableDirectoryIsAnErrorItem) {
  TempTree tree;
  tree.Write("locked/a.nes", "data");
  tree.Write("open/b.nes", "data");
  chmod(tree.root().c_str(), 0755);
  chmod(tree.Path("open").c_str(), 0755);
  chmod(tree.Path("locked").c_str(), 0);
  const std::optional<std::string> seen = RunUnprivileged([&tree] {
    std::string text;
    for (const std::string& item : Walk(tree, {tree.root()})) text += item + " ";
    return text;
  });
  ASSERT_TRUE(seen.has_value()) << "the check could not run as an unprivileged user";
  EXPECT_EQ(*seen, "!locked open/b.nes ");
}

TEST(PathWalk, NesExtension) {
  EXPECT_TRUE(HasNesExtension(".nes"));
  EXPECT_TRUE(HasNesExtension("x.nEs"));
  EXPECT_FALSE(HasNesExtension("nes"));
  EXPECT_FALSE(HasNesExtension("x.ne"));
  EXPECT_FALSE(HasNesExtension("x_nes"));
  EXPECT_FALSE(HasNesExtension("x.n\xC5s"));  // 'E' | 0x20 must not make other bytes match
}

}  // namespace
}  // namespace marvoc::info
