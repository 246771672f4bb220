/*
 * Follows real descriptors on /dev/null through an owner's whole life and asks the kernel after
 * each step whether the number is still open. One of them, `other`, passes from owner to owner by
 * reset, move and release until the test closes it itself. An owner built from a failed open is
 * checked separately.
 */
#include "posix/descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace marvoc::posix {
namespace {

// Only EBADF means closed. open() returns the lowest free number, so a closed number has to be
// checked before the next OpenNull, which may reuse it.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

int OpenNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

// Each way a descriptor leaves its owner: closed exactly once, or handed over unclosed.
TEST(Descriptor, ClosesOnceWhereverItGoes) {
  int fd = OpenNull();
  { Descriptor owner(fd); }
  EXPECT_FALSE(IsOpen(fd)) << "dropped";

  fd = OpenNull();
  Descriptor replaced(fd);
  const int other = OpenNull();
  replaced.Reset(other);
  EXPECT_FALSE(IsOpen(fd)) << "replaced";
  EXPECT_EQ(replaced.get(), other);

  Descriptor moved_to(std::move(replaced));
  EXPECT_FALSE(replaced.valid());
  EXPECT_EQ(moved_to.get(), other);
  EXPECT_TRUE(IsOpen(other)) << "a move closes nothing";
  fd = OpenNull();
  Descriptor assigned(fd);
  assigned = std::move(moved_to);
  EXPECT_FALSE(IsOpen(fd)) << "the one assigned over";
  EXPECT_TRUE(IsOpen(other));
  Descriptor& same = assigned;  // through a reference, as a self-move comes about in real code
  assigned = std::move(same);
  EXPECT_TRUE(IsOpen(other)) << "assigned to itself";

  const int released = assigned.Release();
  EXPECT_EQ(released, other);
  EXPECT_FALSE(assigned.valid());
  assigned.Reset();
  EXPECT_TRUE(IsOpen(other)) << "released: the caller's now";
  ::close(released);
}

TEST(Descriptor, AFailedOpenIsNoDescriptor) {
  Descriptor failed(::open("/no/such/marvoc/file", O_RDONLY));
  EXPECT_FALSE(failed.valid());
  EXPECT_EQ(failed.get(), -1);
  // -5 is kept as -1, so this owner reads the same as after the failed open.
  failed.Reset(-5);
  EXPECT_EQ(failed.get(), -1);
}

}  // namespace
}  // namespace marvoc::posix
