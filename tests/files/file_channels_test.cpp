#include "files/file_channels.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "file_system/memory_file_system.h"
#include "files/expect_run_time_error.h"
#include "ports/visible_acts.h"

namespace marvoc {
namespace {

class FileChannelsTest : public ::testing::Test {
 protected:
  FileChannelsTest() {
    fs_.AddDirectory("C:\\ROMS");
    fs_.SetCurrentDirectory("C:\\ROMS");
  }

  int OpenError(std::string_view name, int channel, ChannelMode mode) {
    return RunTimeErrorOf([&] { channels_.OpenChannel(name, channel, mode); });
  }

  MemoryFileSystem fs_;
  FileChannels channels_{fs_};
};

TEST_F(FileChannelsTest, BinaryReadsAtTheEndOfAFile) {
  fs_.AddFile("C:\\ROMS\\TEN.BIN", "0123456789");
  channels_.OpenChannel("ten.bin", 1, ChannelMode::kBinary);
  EXPECT_FALSE(channels_.CreatedByOpen(1));
  EXPECT_EQ(channels_.FullName(1), "C:\\ROMS\\TEN.BIN");
  struct Step {
    std::size_t size;
    std::string bytes;
    std::uint64_t position;
  };
  const Step steps[] = {
      {4, "0123", 4},
      {1, "4", 5},
      {1, "5", 6},
      {1, "6", 7},
      {1, "7", 8},
      {8, std::string("89\0\0\0\0\0\0", 8), 10},
      {1, std::string(1, '\0'), 10},
  };
  for (const Step& step : steps) {
    std::string buffer(step.size, ' ');
    channels_.ReadBinary(1, buffer);
    EXPECT_EQ(buffer, step.bytes);
    EXPECT_EQ(channels_.Position(1), step.position);
  }
  const std::size_t reads = fs_.read_calls();
  std::string empty;
  channels_.ReadBinary(1, empty);
  EXPECT_EQ(fs_.read_calls(), reads);  // an empty buffer reads nothing
}

// The one-byte path serves the channel read last alone: never another one, never a channel
// number no channel has (0 included), never a channel once it is closed.
TEST_F(FileChannelsTest, TheOneBytePathAnswersForTheChannelReadLastAlone) {
  fs_.AddFile("C:\\ROMS\\A.BIN", "abc");
  fs_.AddFile("C:\\ROMS\\B.BIN", "xyz");
  channels_.OpenChannel("a.bin", 1, ChannelMode::kBinary);
  channels_.OpenChannel("b.bin", 2, ChannelMode::kBinary);
  const auto held = [this](int channel) {
    const std::span<const std::uint8_t> bytes = channels_.HeldAhead(channel);
    return std::string(bytes.begin(), bytes.end());
  };
  std::uint8_t byte = 0;
  EXPECT_EQ(held(0), "");
  EXPECT_EQ(RunTimeErrorOf([&] { channels_.ReadBinary(0, byte); }), error::kBadFileNameOrNumber);
  channels_.ReadBinary(1, byte);
  EXPECT_EQ(byte, 'a');
  EXPECT_EQ(held(1), "bc");
  EXPECT_EQ(held(2), "");
  channels_.ReadBinary(2, byte);
  EXPECT_EQ(byte, 'x');
  channels_.SkipHeld(1);
  channels_.ReadBinary(2, byte);
  EXPECT_EQ(byte, 'z');
  channels_.ReadBinary(1, byte);
  EXPECT_EQ(byte, 'b');
  const std::array<int, 1> first{1};
  channels_.CloseChannels(first);
  EXPECT_EQ(held(1), "");
  EXPECT_EQ(RunTimeErrorOf([&] { channels_.ReadBinary(1, byte); }), error::kBadFileNameOrNumber);
  EXPECT_EQ(RunTimeErrorOf([&] { channels_.ReadBinary(0, byte); }), error::kBadFileNameOrNumber);
}

TEST_F(FileChannelsTest, BinaryOpenCreatesAMissingFile) {
  channels_.OpenChannel("new.nes", 1, ChannelMode::kBinary);
  EXPECT_TRUE(channels_.CreatedByOpen(1));
  EXPECT_EQ(fs_.creates(), std::vector<std::string>{"C:\\ROMS\\NEW.NES"});
  std::string buffer(4, ' ');
  channels_.ReadBinary(1, buffer);
  EXPECT_EQ(buffer, std::string(4, '\0'));
  EXPECT_EQ(channels_.Position(1), 0u);
  channels_.CloseChannels();
  EXPECT_EQ(fs_.Contents("C:\\ROMS\\NEW.NES"), "");  // stays, empty, held by the file system
  EXPECT_TRUE(fs_.IsHeld("C:\\ROMS\\NEW.NES"));
  EXPECT_EQ(fs_.open_handle_count(), 0u);
}

TEST_F(FileChannelsTest, AFailedOpenRemovesTheFileItCreated) {
  fs_.FailNext(FsOperation::kOpen, FsOutcome::kFileNotFound);
  for (int i = 0; i < 3; ++i) fs_.FailNext(FsOperation::kOpen, FsOutcome::kTooManyHandles);
  EXPECT_EQ(OpenError("new.nes", 1, ChannelMode::kBinary), error::kPathFileAccessError);
  EXPECT_EQ(fs_.creates(), std::vector<std::string>{"C:\\ROMS\\NEW.NES"});
  EXPECT_FALSE(fs_.Exists("C:\\ROMS\\NEW.NES"));
  EXPECT_FALSE(channels_.IsOpen(1));
}

// Another program makes the file between the open that found no file and the create: the open
// takes it as an existing file, so neither closing nor a failed open removes it.
TEST_F(FileChannelsTest, AFileThatAppearsBeforeTheCreateIsNotTheOpensOwn) {
  fs_.AddFile("C:\\ROMS\\RACE.NES", "theirs");
  fs_.FailNext(FsOperation::kOpen, FsOutcome::kFileNotFound);
  channels_.OpenChannel("race.nes", 1, ChannelMode::kBinary);
  EXPECT_FALSE(channels_.CreatedByOpen(1));
  EXPECT_TRUE(fs_.creates().empty());
  channels_.CloseChannels();

  fs_.FailNext(FsOperation::kOpen, FsOutcome::kFileNotFound);
  for (int i = 0; i < 3; ++i) fs_.FailNext(FsOperation::kOpen, FsOutcome::kSharingViolation);
  EXPECT_EQ(OpenError("race.nes", 1, ChannelMode::kBinary), error::kPermissionDenied);
  EXPECT_EQ(fs_.Contents("C:\\ROMS\\RACE.NES"), "theirs");
  EXPECT_TRUE(fs_.deletes().empty());
}

// The clean-up after a missing name removes the file its open made, known by its identity: never
// a file that was there before, nor one another program put under the name at any point.
TEST_F(FileChannelsTest, TheCleanUpRemovesOnlyTheFileTheOpenMade) {
  channels_.OpenChannel("new.nes", 1, ChannelMode::kBinary);
  channels_.CloseRemovingCreatedFile(1);
  EXPECT_FALSE(channels_.IsOpen(1));
  EXPECT_FALSE(fs_.Exists("C:\\ROMS\\NEW.NES"));
  channels_.CloseRemovingCreatedFile(1);  // not open: nothing happens

  fs_.AddFile("C:\\ROMS\\OLD.NES");
  channels_.OpenChannel("old.nes", 1, ChannelMode::kBinary);
  channels_.CloseRemovingCreatedFile(1);
  EXPECT_TRUE(fs_.Exists("C:\\ROMS\\OLD.NES"));

  // Replaced after the open, or between the create and the open that follows it (the channel
  // then holds the other program's file, which it did not make).
  for (FsOperation when : {FsOperation::kDelete, FsOperation::kOpen}) {
    const auto replace = [this] { fs_.ReplaceFile("C:\\ROMS\\RACE.NES", "theirs"); };
    if (when == FsOperation::kOpen) {
      fs_.BeforeNext(FsOperation::kCreate, [&] { fs_.BeforeNext(FsOperation::kOpen, replace); });
    } else {
      fs_.BeforeNext(FsOperation::kDelete, replace);
    }
    channels_.OpenChannel("race.nes", 1, ChannelMode::kBinary);
    EXPECT_EQ(fs_.creates().back(), "C:\\ROMS\\RACE.NES");
    EXPECT_EQ(channels_.CreatedByOpen(1), when == FsOperation::kDelete);
    channels_.CloseRemovingCreatedFile(1);
    EXPECT_EQ(fs_.Contents("C:\\ROMS\\RACE.NES"), "theirs");
    fs_.ReplaceFile("C:\\ROMS\\RACE.NES", "");
    channels_.DeleteFiles("race.nes");
  }
  EXPECT_EQ(fs_.open_handle_count(), 0u);

  // The file made is held by the file system: a folder that became unwritable meanwhile does
  // not keep it. A removal refused: the channel is closed all the same, then the error is raised.
  channels_.OpenChannel("new.nes", 1, ChannelMode::kBinary);
  fs_.SetWritable("C:\\ROMS", false);
  channels_.CloseRemovingCreatedFile(1);
  EXPECT_FALSE(fs_.Exists("C:\\ROMS\\NEW.NES"));
  fs_.SetWritable("C:\\ROMS", true);
  fs_.FailNext(FsOperation::kDelete, FsOutcome::kDriveNotReady);
  channels_.OpenChannel("other.nes", 1, ChannelMode::kBinary);
  EXPECT_EQ(RunTimeErrorOf([&] { channels_.CloseRemovingCreatedFile(1); }), error::kDiskNotReady);
}

// "GAME .NES" and "GAME.NES" are one name: the open reaches the existing file, creates nothing
// and leaves nothing to remove; a delete by either name sees the channel holding it.
TEST_F(FileChannelsTest, BlanksThatEndANameFieldNameTheSameFile) {
  fs_.AddFile("C:\\ROMS\\GAME.NES", "nes");
  for (const char* typed : {"game .nes", "game    .nes", "GAME .NES"}) {
    channels_.OpenChannel(typed, 1, ChannelMode::kBinary);
    EXPECT_FALSE(channels_.CreatedByOpen(1)) << typed;
    EXPECT_EQ(RunTimeErrorOf([&] { channels_.DeleteFiles("game.nes"); }), error::kFileAlreadyOpen);
    channels_.CloseRemovingCreatedFile(1);
  }
  channels_.OpenChannel("game.nes", 1, ChannelMode::kBinary);
  EXPECT_EQ(RunTimeErrorOf([&] { channels_.DeleteFiles("game .nes"); }), error::kFileAlreadyOpen);
  EXPECT_TRUE(fs_.creates().empty());
  EXPECT_TRUE(fs_.deletes().empty());
  EXPECT_EQ(fs_.Contents("C:\\ROMS\\GAME.NES"), "nes");
}

TEST_F(FileChannelsTest, BinaryReadsSeeTheFileAsItIsNow) {
  fs_.AddFile("C:\\ROMS\\F.BIN", "abcd");
  channels_.OpenChannel("F.BIN", 1, ChannelMode::kBinary);
  std::uint8_t byte[1];
  channels_.ReadBinary(1, byte);
  EXPECT_EQ(byte[0], 'a');
  fs_.SetContents("C:\\ROMS\\F.BIN", "aXcd");
  NoteVisibleAct();
  channels_.ReadBinary(1, byte);
  EXPECT_EQ(byte[0], 'X');
  fs_.SetContents("C:\\ROMS\\F.BIN", "a");
  NoteVisibleAct();
  byte[0] = 'z';
  channels_.ReadBinary(1, byte);
  EXPECT_EQ(byte[0], 0);
  EXPECT_EQ(channels_.Position(1), 2u);
  EXPECT_EQ(fs_.read_calls(), 3u);
}

// The bytes held ahead are what one-byte reads would give: none before a read or after a
// visible act, none for another channel or at the end; skipping them moves the position as
// the reads would, and the next read after an act sees the file as it is then.
TEST_F(FileChannelsTest, BytesHeldAheadAreWhatTheReadsWouldGive) {
  fs_.AddFile("C:\\ROMS\\F.BIN", "abcdef");
  fs_.AddFile("C:\\ROMS\\G.BIN", "gh");
  channels_.OpenChannel("F.BIN", 1, ChannelMode::kBinary);
  channels_.OpenChannel("G.BIN", 2, ChannelMode::kBinary);
  EXPECT_TRUE(channels_.HeldAhead(1).empty());
  std::uint8_t byte = 0;
  channels_.ReadBinary(1, byte);
  EXPECT_EQ(byte, 'a');
  const std::span<const std::uint8_t> held = channels_.HeldAhead(1);
  EXPECT_EQ(std::string(held.begin(), held.end()), "bcdef");
  EXPECT_TRUE(channels_.HeldAhead(2).empty());
  EXPECT_TRUE(channels_.HeldAheadCurrent());
  channels_.SkipHeld(2);
  EXPECT_EQ(channels_.Position(1), 3u);
  channels_.ReadBinary(1, byte);
  EXPECT_EQ(byte, 'd');

  fs_.SetContents("C:\\ROMS\\F.BIN", "abcdXY");
  NoteVisibleAct();
  EXPECT_FALSE(channels_.HeldAheadCurrent());
  EXPECT_TRUE(channels_.HeldAhead(1).empty());
  channels_.ReadBinary(1, byte);
  EXPECT_EQ(byte, 'X');
  channels_.SkipHeld(channels_.HeldAhead(1).size());
  EXPECT_EQ(channels_.Position(1), 6u);
  EXPECT_TRUE(channels_.HeldAhead(1).empty());  // the end: a read gives a zero byte
  channels_.ReadBinary(1, byte);
  EXPECT_EQ(byte, 0);
  EXPECT_EQ(fs_.read_calls(), 2u);
}

TEST_F(FileChannelsTest, BinaryOpenFallsBackToWriteOnlyThenReadOnly) {
  fs_.AddFile("C:\\ROMS\\RO.NES", "NES", attribute::kReadOnly);
  channels_.OpenChannel("RO.NES", 1, ChannelMode::kBinary);
  std::string buffer(3, ' ');
  channels_.ReadBinary(1, buffer);
  EXPECT_EQ(buffer, "NES");
  ASSERT_EQ(fs_.opens().size(), 3u);
  EXPECT_EQ(fs_.opens()[0].access, OpenAccess::kReadWrite);
  EXPECT_EQ(fs_.opens()[1].access, OpenAccess::kWriteOnly);
  EXPECT_EQ(fs_.opens()[2].access, OpenAccess::kReadOnly);
}

TEST_F(FileChannelsTest, OpenRefusals) {
  fs_.AddFile("C:\\ROMS\\A.NES", "x");
  fs_.AddDirectory("C:\\ROMS\\DIR");
  channels_.OpenChannel("A.NES", 1, ChannelMode::kBinary);
  struct Case {
    const char* name;
    int channel;
    ChannelMode mode;
    int error;
  };
  const ChannelMode kB = ChannelMode::kBinary;
  const ChannelMode kI = ChannelMode::kInput;
  const Case cases[] = {
      {"", 2, kB, error::kBadFileNameOrNumber},
      {"*.nes", 2, kB, error::kBadFileName},
      {"a?.nes", 2, kI, error::kBadFileName},
      {"a.b.c", 2, kB, error::kBadFileName},
      {"A.NES", 0, kB, error::kBadFileNameOrNumber},
      {"A.NES", 256, kB, error::kBadFileNameOrNumber},
      {"A.NES", -1, kI, error::kBadFileNameOrNumber},
      {"OTHER.NES", 1, kB, error::kFileAlreadyOpen},
      {"NODIR\\X.NES", 2, kB, error::kPathNotFound},
      {"NODIR\\X.NES", 2, kI, error::kPathNotFound},
      {"MISSING.TXT", 2, kI, error::kFileNotFound},
      {"DIR", 2, kB, error::kPathFileAccessError},
      {"DIR", 2, kI, error::kPathFileAccessError},
      {"Q:X.NES", 2, kB, error::kDeviceUnavailable},
      {"Q:\\X.NES", 2, kB, error::kDeviceUnavailable},
      {"scrn:", 2, kB, error::kBadFileMode},
      {"LPT1:x", 2, kB, error::kBadFileMode},
      {"KYBD:", 2, kI, error::kBadFileMode},
      {"pipe:", 2, kB, error::kDeviceUnavailable},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenError(c.name, c.channel, c.mode), c.error) << c.name << " " << c.channel;
    EXPECT_FALSE(channels_.IsOpen(c.channel == 1 ? 2 : c.channel));
  }
  EXPECT_FALSE(fs_.Exists("C:\\ROMS\\MISSING.TXT"));  // Input never creates
  EXPECT_EQ(fs_.creates().size(), 0u);
  EXPECT_EQ(fs_.open_handle_count(), 1u);
}

// Each outcome raises its error, with the cause that the number leaves open in its subject.
TEST_F(FileChannelsTest, PlatformOutcomesBecomeErrors) {
  fs_.AddFile("C:\\ROMS\\A.NES", "x");
  struct Case {
    FsOperation operation;
    FsOutcome outcome;
    ChannelMode mode;
    const char* name;
    int error;
    std::string_view cause;
  };
  const ChannelMode kB = ChannelMode::kBinary;
  const ChannelMode kI = ChannelMode::kInput;
  constexpr std::string_view kNotHere = "it cannot be created there: ";
  const std::string denied =
      std::string(kNotHere) + "the folder lacks write or search permission for you";
  const std::string read_only = std::string(kNotHere) + "the file system is read-only";
  const std::string full = std::string(kNotHere) + "the file system has no free entry left";
  const Case cases[] = {
      {FsOperation::kCreate, FsOutcome::kDirectoryFull, kB, "NEW.NES", error::kTooManyFiles, full},
      {FsOperation::kCreate, FsOutcome::kAccessDenied, kB, "NEW.NES", error::kPathFileAccessError,
       denied},
      {FsOperation::kCreate, FsOutcome::kWriteProtected, kB, "NEW.NES", error::kPermissionDenied,
       read_only},
      {FsOperation::kCreate, FsOutcome::kPathNotFound, kB, "NEW.NES", error::kPathNotFound, ""},
      {FsOperation::kOpen, FsOutcome::kSharingViolation, kB, "A.NES", error::kPermissionDenied, ""},
      {FsOperation::kOpen, FsOutcome::kTooManyHandles, kB, "A.NES", error::kPathFileAccessError,
       "too many open files"},
      {FsOperation::kOpen, FsOutcome::kSharingViolation, kI, "A.NES", error::kPermissionDenied, ""},
      {FsOperation::kOpen, FsOutcome::kAccessDenied, kI, "A.NES", error::kPathFileAccessError, ""},
      {FsOperation::kOpen, FsOutcome::kTooManyHandles, kI, "A.NES", error::kFileNotFound,
       "too many open files"},
      {FsOperation::kOpen, FsOutcome::kIsDirectory, kI, "A.NES", error::kPathFileAccessError,
       "it is a directory"},
      {FsOperation::kOpen, FsOutcome::kIsDirectory, kB, "A.NES", error::kPathFileAccessError,
       "it is a directory"},
      {FsOperation::kOpen, FsOutcome::kDriveNotReady, kI, "A.NES", error::kDiskNotReady, ""},
      {FsOperation::kOpen, FsOutcome::kDriveNotReady, kB, "A.NES", error::kDiskNotReady, ""},
      // A write-protected medium met by an open is no create refused.
      {FsOperation::kOpen, FsOutcome::kWriteProtected, kB, "A.NES", error::kPermissionDenied, ""},
  };
  for (const Case& c : cases) {
    fs_.ClearFaults();
    fs_.SetFault(c.operation, std::string("C:\\ROMS\\") + c.name, c.outcome);
    try {
      channels_.OpenChannel(c.name, 1, c.mode);
      ADD_FAILURE() << c.name << " opened";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), c.error) << c.name << " " << static_cast<int>(c.outcome);
      EXPECT_EQ(e.subject().cause, c.cause) << c.name << " " << static_cast<int>(c.outcome);
    }
    EXPECT_FALSE(channels_.IsOpen(1));
  }
  fs_.ClearFaults();
  // Refused read-and-write and write-only because another program holds the file, granted
  // read-only: the channel opens.
  fs_.FailNext(FsOperation::kOpen, FsOutcome::kSharingViolation);
  fs_.FailNext(FsOperation::kOpen, FsOutcome::kSharingViolation);
  channels_.OpenChannel("A.NES", 1, kB);
  EXPECT_TRUE(channels_.IsOpen(1));
}

TEST(DeviceErrors, Table) {
  struct Case {
    FsOutcome outcome;
    int error;
  };
  const Case cases[] = {
      {FsOutcome::kWriteProtected, error::kPermissionDenied},
      {FsOutcome::kOutOfPaper, error::kOutOfPaper},
      {FsOutcome::kWriteFault, error::kDeviceFault},
      {FsOutcome::kDriveNotReady, error::kDiskNotReady},
      {FsOutcome::kUnreadableMedium, error::kDiskMediaError},
      {FsOutcome::kDiskFailure, error::kDeviceIoError},
      {FsOutcome::kDeviceNotReady, error::kDeviceTimeout},
      {FsOutcome::kDeviceFailure, error::kDeviceIoError},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddFile("C:\\A.BIN", "x");
    FileChannels channels(fs);
    channels.OpenChannel("A.BIN", 1, ChannelMode::kBinary);
    fs.FailNext(FsOperation::kReadAt, c.outcome);
    std::uint8_t byte[1];
    EXPECT_EQ(RunTimeErrorOf([&] { channels.ReadBinary(1, byte); }), c.error)
        << static_cast<int>(c.outcome);
  }
  MemoryFileSystem fs;
  fs.AddFile("C:\\A.BIN", "x");
  FileChannels channels(fs);
  channels.OpenChannel("A.BIN", 1, ChannelMode::kBinary);
  std::uint8_t byte[1];
  fs.FailNext(FsOperation::kReadAt, FsOutcome::kSharingViolation);
  EXPECT_EQ(RunTimeErrorOf([&] { channels.ReadBinary(1, byte); }), error::kPermissionDenied);
  fs.FailNext(FsOperation::kReadAt, FsOutcome::kAccessDenied);
  EXPECT_EQ(RunTimeErrorOf([&] { channels.ReadBinary(1, byte); }), error::kPathFileAccessError);
  EXPECT_EQ(channels.Position(1), 0u);
}

TEST_F(FileChannelsTest, ClosingAndReopening) {
  fs_.AddFile("C:\\ROMS\\A.NES", "x");
  channels_.OpenChannel("A.NES", 1, ChannelMode::kBinary);
  channels_.OpenChannel("A.NES", 2, ChannelMode::kInput);  // the same file twice is fine
  channels_.OpenChannel("A.NES", 3, ChannelMode::kInput);
  const int some[] = {2, 9};
  channels_.CloseChannels(some);
  EXPECT_TRUE(channels_.IsOpen(1));
  EXPECT_FALSE(channels_.IsOpen(2));
  EXPECT_TRUE(channels_.IsOpen(3));
  channels_.OpenChannel("A.NES", 2, ChannelMode::kBinary);
  channels_.CloseChannels();
  EXPECT_FALSE(channels_.IsOpen(1) || channels_.IsOpen(2) || channels_.IsOpen(3));
  EXPECT_EQ(fs_.open_handle_count(), 0u);
  std::uint8_t byte[1];
  EXPECT_EQ(RunTimeErrorOf([&] { channels_.ReadBinary(1, byte); }), error::kBadFileNameOrNumber);
}

TEST_F(FileChannelsTest, DeleteFiles) {
  fs_.AddFile("C:\\ROMS\\A.NES");
  fs_.AddFile("C:\\ROMS\\B.NES");
  fs_.AddFile("C:\\ROMS\\C.NES");
  fs_.AddFile("C:\\ROMS\\H.NES", "", attribute::kHidden);
  fs_.AddFile("C:\\ROMS\\A.TXT");
  fs_.AddDirectory("C:\\ROMS\\D.NES");
  channels_.OpenChannel("b.nes", 1, ChannelMode::kBinary);

  EXPECT_EQ(RunTimeErrorOf([&] { channels_.DeleteFiles("*.nes"); }), error::kFileAlreadyOpen);
  EXPECT_FALSE(fs_.Exists("C:\\ROMS\\A.NES"));  // deleted before the open one stays deleted
  EXPECT_TRUE(fs_.Exists("C:\\ROMS\\B.NES"));
  EXPECT_TRUE(fs_.Exists("C:\\ROMS\\C.NES"));
  const int one[] = {1};
  channels_.CloseChannels(one);
  channels_.DeleteFiles("*.nes");
  EXPECT_EQ(fs_.deletes(),
            (std::vector<std::string>{"C:\\ROMS\\A.NES", "C:\\ROMS\\B.NES", "C:\\ROMS\\C.NES"}));
  EXPECT_TRUE(fs_.Exists("C:\\ROMS\\H.NES"));
  EXPECT_TRUE(fs_.Exists("C:\\ROMS\\D.NES"));
  EXPECT_TRUE(fs_.Exists("C:\\ROMS\\A.TXT"));

  EXPECT_EQ(RunTimeErrorOf([&] { channels_.DeleteFiles("*.nes"); }), error::kFileNotFound);
  EXPECT_EQ(RunTimeErrorOf([&] { channels_.DeleteFiles(""); }), error::kFileNotFound);
  EXPECT_EQ(RunTimeErrorOf([&] { channels_.DeleteFiles("NODIR\\*.*"); }), error::kFileNotFound);
  EXPECT_EQ(RunTimeErrorOf([&] { channels_.DeleteFiles("a.b.c"); }), error::kBadFileName);
}

TEST_F(FileChannelsTest, DeleteRefusals) {
  fs_.AddFile("C:\\ROMS\\RO.NES", "", attribute::kReadOnly);
  fs_.AddFile("C:\\ROMS\\A.NES");
  EXPECT_EQ(RunTimeErrorOf([&] { channels_.DeleteFiles("RO.NES"); }), error::kPathFileAccessError);
  EXPECT_TRUE(fs_.Exists("C:\\ROMS\\RO.NES"));
  fs_.FailNext(FsOperation::kDelete, FsOutcome::kFileNotFound);
  EXPECT_EQ(RunTimeErrorOf([&] { channels_.DeleteFiles("A.NES"); }), error::kFileNotFound);
  fs_.FailNext(FsOperation::kDelete, FsOutcome::kWriteProtected);
  EXPECT_EQ(RunTimeErrorOf([&] { channels_.DeleteFiles("A.NES"); }), error::kPermissionDenied);
  fs_.FailNext(FsOperation::kFindFirst, FsOutcome::kDriveNotReady);
  EXPECT_EQ(RunTimeErrorOf([&] { channels_.DeleteFiles("A.NES"); }), error::kDiskNotReady);
  channels_.DeleteFiles("a.nes");
  EXPECT_FALSE(fs_.Exists("C:\\ROMS\\A.NES"));
}

TEST_F(FileChannelsTest, NamesInAnyCaseReachTheSameFile) {
  fs_.AddFile("C:\\ROMS\\OPCODES.RES", "LDA\r\n");
  channels_.OpenChannel("c:opcodes.res", 1, ChannelMode::kInput);
  channels_.OpenChannel("C:OPCODES.RES", 2, ChannelMode::kInput);
  EXPECT_EQ(channels_.FullName(1), channels_.FullName(2));
  std::string line;
  channels_.ReadLine(2, line);
  EXPECT_EQ(line, "LDA");
}

}  // namespace
}  // namespace marvoc
