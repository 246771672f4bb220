/*
 * Feeds iNES headers, whole, cut short or missing, to CheckAndReportHeader and checks what it
 * prints, returns and leaves on the file system. A test builds a fresh harness, so no file, open
 * channel or output carries over, and it adds its files and queues its failures before the call. A
 * good header comes back as a RomHeader with the channel still open. A missing, empty or foreign
 * file ends the program, which EndOf turns into a value to inspect, while errors of the file layer
 * surface as RunTimeError.
 */
#include "cartridge/rom_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cartridge/cartridge_harness.h"
#include "files/expect_run_time_error.h"
#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

using testing::Bytes;
using testing::CartridgeHarness;
using testing::EndOf;
using testing::Header;

// A missing file and an empty one give this same text, so the tests that must tell them apart also
// look at the file system's creates and deletes.
constexpr char kNoSuchFile[] = "No such file my friend :)\r\n";
constexpr char kNotNes[] = "Not a NES rom! - Quitting!\r\n";

// The report lines for a header, as the redirected output shows them.
std::string Report(const std::string& banks_lines, const std::string& flag_lines, bool video) {
  // The order is part of what is checked: both opening lines, then banks, then flags, then the
  // loading lines. `video` picks the last line and has to agree with the video bank count the test
  // put in its header.
  return "NES cartridge rom found....\r\nLoading....\r\n" + banks_lines + flag_lines +
         "Loading program rom.\r\n" +
         (video ? "Loading video rom.\r\n" : "No video rom, skipping.\r\n");
}

// Two program banks of 16 Kb give 32 Kb and one video bank of 8 Kb gives 8 Kb. The uneven blanks,
// such as the two after the video bank count and the one before the line end of the mapper line,
// are compared byte for byte.
TEST(CheckAndReportHeader, ReportsEveryLineInItsFixedForm) {
  CartridgeHarness h;
  // The 40000 bytes after the header are fewer than the 2 x 16384 + 8192 = 40960 its banks call
  // for, and the report is still expected in full.
  h.fs.AddFile("C:\\GAME.NES", Header(2, 1, 0x01) + std::string(40000, '\xEA'));
  const RomHeader header = CheckAndReportHeader(h.channels, h.console, "game.nes");
  EXPECT_EQ(h.output(),
            "NES cartridge rom found....\r\n"
            "Loading....\r\n"
            " 2 rombanks of program rom found...\r\n"
            " 32 Kb of program rom available...\r\n"
            " 1  rombanks of video rom found...\r\n"
            " 8 Kb of video rom available...\r\n"
            "  * Rom has vertical mirroring\r\n"
            "  * Rom uses mapper 0 \r\n"
            "Loading program rom.\r\n"
            "Loading video rom.\r\n");
  EXPECT_EQ(header.program_banks, 2);
  EXPECT_EQ(header.video_banks, 1);
  // Channel 1 stays open at the first program-ROM byte.
  EXPECT_TRUE(h.channels.IsOpen(kCartridgeChannel));
  // The header is 16 bytes long, so this is the offset just past it, though the fields reported
  // end well before that.
  EXPECT_EQ(h.channels.Position(kCartridgeChannel), 16u);
}

// The mirroring field is not always 0 or 1: from 4 up it holds the whole lower half of the byte
// and no mirroring line is printed. For 0x18 the lower half is 8 and the upper half 1, hence
// mirroring 8, battery 0, mapper 1.
TEST(CheckAndReportHeader, SplitsTheFlagsByte) {
  struct Case {
    int flags;
    int mirroring;
    int battery;
    int mapper;
    const char* lines;  // between the video lines and "Loading program rom."
  };
  const Case cases[] = {
      {0x00, 0, 0, 0, "  * Rom has horizontal mirroring\r\n  * Rom uses mapper 0 \r\n"},
      {0x01, 1, 0, 0, "  * Rom has vertical mirroring\r\n  * Rom uses mapper 0 \r\n"},
      {0x02, 0, 1, 0,
       "  * Rom has horizontal mirroring\r\n  * Rom uses mapper 0 \r\n"
       "  * Rom has battery backup ram\r\n"},
      {0x03, 1, 1, 0,
       "  * Rom has vertical mirroring\r\n  * Rom uses mapper 0 \r\n"
       "  * Rom has battery backup ram\r\n"},
      {0x04, 4, 0, 0, "  * Rom uses mapper 0 \r\n"},
      {0x0F, 15, 0, 0, "  * Rom uses mapper 0 \r\n"},
      {0x18, 8, 0, 1, "  * Rom uses mapper 1 \r\n"},
      {0xF1, 1, 0, 15, "  * Rom has vertical mirroring\r\n  * Rom uses mapper 15 \r\n"},
  };
  for (const Case& c : cases) {
    CartridgeHarness h;
    // The file is the bare header with no bank data behind it, which is enough because the report
    // depends on the counts alone.
    h.fs.AddFile("C:\\GAME.NES", Header(1, 1, c.flags));
    const RomHeader header = CheckAndReportHeader(h.channels, h.console, "GAME.NES");
    const std::string banks =
        " 1 rombanks of program rom found...\r\n 16 Kb of program rom available...\r\n"
        " 1  rombanks of video rom found...\r\n 8 Kb of video rom available...\r\n";
    EXPECT_EQ(h.output(), Report(banks, c.lines, true)) << "flags " << c.flags;
    EXPECT_EQ(header.mirroring, c.mirroring) << "flags " << c.flags;
    EXPECT_EQ(header.battery, c.battery) << "flags " << c.flags;
    EXPECT_EQ(header.mapper, c.mapper) << "flags " << c.flags;
  }
}

// Every value of byte 6: the lower four bits name the mirroring line and the battery line, the
// upper four the mapper, independently of each other.
TEST(CheckAndReportHeader, EveryFlagsValue) {
  // Indexed by the lowest bit, so 0 and 2 give the horizontal line, 1 and 3 the vertical one.
  const char* const kMirroringLine[] = {"  * Rom has horizontal mirroring\r\n",
                                        "  * Rom has vertical mirroring\r\n"};
  for (int flags = 0; flags < 256; ++flags) {
    const int low = flags % 16;
    const int mapper = flags / 16;
    // The battery counts only while the lower half is below 4: 6 and 7 have the same bit set as 2
    // and 3 but are expected to report no battery.
    const bool battery = low == 2 || low == 3;
    // Worked through for flags 0x23: low is 3 and mapper 2, so the vertical line, mapper 2 and the
    // battery line are expected, in that order, with mirroring 1.
    std::string lines = low < 4 ? kMirroringLine[low % 2] : "";
    lines += "  * Rom uses mapper " + std::to_string(mapper) + " \r\n";
    if (battery) lines += "  * Rom has battery backup ram\r\n";

    CartridgeHarness h;
    // Zero banks keep the bank lines constant over the loop and bring in the "No video rom"
    // ending, which the table test above does not reach.
    h.fs.AddFile("C:\\GAME.NES", Header(0, 0, flags));
    const RomHeader header = CheckAndReportHeader(h.channels, h.console, "GAME.NES");
    const std::string banks =
        " 0 rombanks of program rom found...\r\n 0 Kb of program rom available...\r\n"
        " 0  rombanks of video rom found...\r\n 0 Kb of video rom available...\r\n";
    EXPECT_EQ(h.output(), Report(banks, lines, false)) << "flags " << flags;
    EXPECT_EQ(header.mapper, mapper) << "flags " << flags;
    EXPECT_EQ(header.battery, battery ? 1 : 0) << "flags " << flags;
    EXPECT_EQ(header.mirroring, low < 4 ? low % 2 : low) << "flags " << flags;
  }
}

// 255 is the largest count a header byte can hold and gives 255 x 16 = 4080 and 255 x 8 = 2040. It
// also shows that a byte from 128 up is read as a positive number.
TEST(CheckAndReportHeader, BankCountsAndSizes) {
  struct Case {
    int banks;
    const char* lines;
    bool video;
  };
  const Case cases[] = {
      {0,
       " 0 rombanks of program rom found...\r\n 0 Kb of program rom available...\r\n"
       " 0  rombanks of video rom found...\r\n 0 Kb of video rom available...\r\n",
       false},
      {1,
       " 1 rombanks of program rom found...\r\n 16 Kb of program rom available...\r\n"
       " 1  rombanks of video rom found...\r\n 8 Kb of video rom available...\r\n",
       true},
      {255,
       " 255 rombanks of program rom found...\r\n 4080 Kb of program rom available...\r\n"
       " 255  rombanks of video rom found...\r\n 2040 Kb of video rom available...\r\n",
       true},
  };
  for (const Case& c : cases) {
    CartridgeHarness h;
    h.fs.AddFile("C:\\GAME.NES", Header(c.banks, c.banks, 0x00));
    const RomHeader header = CheckAndReportHeader(h.channels, h.console, "GAME.NES");
    EXPECT_EQ(h.output(), Report(c.lines,
                                 "  * Rom has horizontal mirroring\r\n"
                                 "  * Rom uses mapper 0 \r\n",
                                 c.video))
        << c.banks;
    EXPECT_EQ(header.program_banks, c.banks);
    EXPECT_EQ(header.video_banks, c.banks);
  }
}

// Bytes past the end count as zero, so "NES" alone passes as a cartridge with no banks, horizontal
// mirroring and mapper 0, whereas "NE" fails because its third byte is not an S. In the seven-byte
// case 0x13 splits into 3 (vertical, battery) and mapper 1.
TEST(CheckAndReportHeader, ShortFilesReadZerosBeyondTheirEnd) {
  const std::string zero_banks =
      " 0 rombanks of program rom found...\r\n 0 Kb of program rom available...\r\n"
      " 0  rombanks of video rom found...\r\n 0 Kb of video rom available...\r\n";
  const std::string horizontal = "  * Rom has horizontal mirroring\r\n  * Rom uses mapper 0 \r\n";
  struct Case {
    std::string contents;
    std::string output;
  };
  const Case cases[] = {
      {"N", kNotNes},
      {"NE", kNotNes},
      {"NES", Report(zero_banks, horizontal, false)},
      {"NES\x1A", Report(zero_banks, horizontal, false)},
      // Two program banks announced and the file ends inside the header.
      {Bytes({'N', 'E', 'S', 0x1A, 2, 0, 0x13}),
       Report(" 2 rombanks of program rom found...\r\n 32 Kb of program rom available...\r\n"
              " 0  rombanks of video rom found...\r\n 0 Kb of video rom available...\r\n",
              "  * Rom has vertical mirroring\r\n  * Rom uses mapper 1 \r\n"
              "  * Rom has battery backup ram\r\n",
              false)},
  };
  for (const Case& c : cases) {
    CartridgeHarness h;
    h.fs.AddFile("C:\\SHORT.NES", c.contents);
    // The expected text decides which way out is checked: a refusal throws, so the call has to run
    // inside EndOf, while a report returns normally.
    if (c.output == kNotNes) {
      const ProgramEnd end =
          EndOf([&] { CheckAndReportHeader(h.channels, h.console, "short.nes"); });
      EXPECT_EQ(end.exit_status, kExitRefused);
    } else {
      CheckAndReportHeader(h.channels, h.console, "short.nes");
      // The position stops at the end of the file instead of 16, for instance at 3 after "NES".
      EXPECT_EQ(h.channels.Position(kCartridgeChannel), c.contents.size());
    }
    EXPECT_EQ(h.output(), c.output) << c.contents.size() << " bytes";
    // Reading beyond the end must not lengthen the file.
    EXPECT_EQ(h.fs.Contents("C:\\SHORT.NES"), c.contents);
  }
}

// Three letters decide, and the fourth byte may be anything, so 0, X and 0xFF pass as well as
// 0x1A. The letters must also stand at the very start, which the cases with a leading blank or
// zero byte check.
TEST(CheckAndReportHeader, MagicIsExactlyNesInUpperCase) {
  struct Case {
    std::string first_four;
    bool passes;
  };
  // The entry with a zero byte needs its length spelled out, since a string built from the bare
  // literal would end after the S.
  const Case cases[] = {
      {"nes\x1A", false}, {" NES", false},
      {"NEs\x1A", false}, {Bytes({0, 'N', 'E', 'S'}), false},
      {"NES\x1A", true},  {std::string("NES\0", 4), true},
      {"NESX", true},     {"NES\xFF", true},
  };
  for (const Case& c : cases) {
    CartridgeHarness h;
    // 4 + 4 + 8 bytes make a full 16-byte header with one program bank, so the first four bytes
    // are what decides the outcome.
    const std::string contents = c.first_four + Bytes({1, 0, 0, 0}) + std::string(8, '\0');
    h.fs.AddFile("C:\\M.NES", contents);
    if (c.passes) {
      const RomHeader header = CheckAndReportHeader(h.channels, h.console, "M.NES");
      EXPECT_EQ(header.program_banks, 1);
      // 27 is the length of the opening line without its CR LF.
      EXPECT_EQ(h.output().substr(0, 27), "NES cartridge rom found....");
    } else {
      const ProgramEnd end = EndOf([&] { CheckAndReportHeader(h.channels, h.console, "M.NES"); });
      EXPECT_EQ(end.kind, EndKind::kNormal);
      EXPECT_EQ(end.exit_status, kExitRefused);
      EXPECT_EQ(h.output(), kNotNes);
      // The refusal closes the channel and leaves the file as it was.
      EXPECT_FALSE(h.channels.IsOpen(kCartridgeChannel));
      EXPECT_EQ(h.fs.Contents("C:\\M.NES"), contents);
      EXPECT_TRUE(h.fs.deletes().empty());
    }
  }
}

// Opening a missing name creates it, so one create and one delete are expected: the file did come
// into being and was removed again. Checking its absence alone would not show that.
TEST(CheckAndReportHeader, MissingNameLeavesNoFileBehind) {
  CartridgeHarness h;
  h.fs.AddDirectory("C:\\ROMS");
  // A name without a path is resolved against this directory, so the file would appear in ROMS and
  // not in the root.
  ASSERT_EQ(h.fs.SetCurrentDirectory("ROMS"), FsOutcome::kOk);
  const ProgramEnd end = EndOf([&] { CheckAndReportHeader(h.channels, h.console, "nosuch.nes"); });
  EXPECT_EQ(end.exit_status, kExitRefused);
  EXPECT_EQ(h.output(), kNoSuchFile);
  EXPECT_FALSE(h.fs.Exists("C:\\ROMS\\NOSUCH.NES"));
  EXPECT_EQ(h.fs.creates().size(), 1u);
  EXPECT_EQ(h.fs.deletes().size(), 1u);
  EXPECT_FALSE(h.channels.IsOpen(kCartridgeChannel));
  EXPECT_EQ(h.fs.open_handle_count(), 0u);
}

TEST(CheckAndReportHeader, ExistingEmptyFileIsKept) {
  CartridgeHarness h;
  // The attribute is set so that the check below can tell an untouched file from one deleted and
  // made anew.
  h.fs.AddFile("C:\\EMPTY.NES", "", attribute::kArchive);
  const ProgramEnd end = EndOf([&] { CheckAndReportHeader(h.channels, h.console, "empty.nes"); });
  EXPECT_EQ(end.exit_status, kExitRefused);
  EXPECT_EQ(h.output(), kNoSuchFile);
  EXPECT_EQ(h.fs.Contents("C:\\EMPTY.NES"), "");
  EXPECT_EQ(h.fs.Attributes("C:\\EMPTY.NES"), attribute::kArchive);
  EXPECT_TRUE(h.fs.deletes().empty());
  EXPECT_FALSE(h.channels.IsOpen(kCartridgeChannel));
}

// The name was missing when looked for, but another program made the (empty) file before the
// create: it is reported as empty and kept.
TEST(CheckAndReportHeader, AFileMadeByAnotherProgramMeanwhileIsKept) {
  CartridgeHarness h;
  h.fs.AddFile("C:\\LATE.NES");
  // The file is there all along; this one forced failure makes the first look miss it, and the
  // create that follows then meets it.
  h.fs.FailNext(FsOperation::kOpen, FsOutcome::kFileNotFound);
  const ProgramEnd end = EndOf([&] { CheckAndReportHeader(h.channels, h.console, "late.nes"); });
  EXPECT_EQ(end.exit_status, kExitRefused);
  EXPECT_EQ(h.output(), kNoSuchFile);
  EXPECT_TRUE(h.fs.Exists("C:\\LATE.NES"));
  EXPECT_TRUE(h.fs.deletes().empty());
}

// Blanks that end a name field are padding, so each of these names is the existing file: it is
// checked as it is, and it stays, whatever the check finds.
TEST(CheckAndReportHeader, ANameWithPaddingBlanksIsTheFileWithoutThem) {
  struct Case {
    const char* file;
    const char* contents;
    const char* typed;
  };
  // The cases hold C strings, which end at the first zero byte, so the file gets just five bytes:
  // N, E, S, 0x1A and 1. The rest reads as zero, and `contents` below is cut the same way, so the
  // comparison holds. This string must outlive the table, which points into it.
  const std::string nes = Header(1, 0, 0);
  const Case cases[] = {
      {"C:\\GAME.NES", nes.c_str(), "game .nes"},
      {"C:\\GAME.NES", nes.c_str(), "game    .nes"},
      {"C:\\GAME.NES", nes.c_str(), "GAME .NES"},
      {"C:\\GAME.NES", "", "game .nes"},
      {"C:\\GAME.NE", "", "game.ne "},
      {"C:\\GAME", "", "game "},
      {"C:\\GAME", "", "game. "},
      {"C:\\GAME", "x", "game. "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CartridgeHarness h;
    h.fs.AddFile(c.file, c.contents);
    std::string output;
    // Some cases return and others end the program, so both ways are folded into `output`;
    // "report" stands for a normal return, whose text is not compared here.
    try {
      CheckAndReportHeader(h.channels, h.console, c.typed);
      output = "report";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exit_status, kExitRefused);
      output = h.output();
    }
    const std::string contents = c.contents;
    EXPECT_EQ(output, contents.empty() ? kNoSuchFile : contents == "x" ? kNotNes : "report");
    EXPECT_EQ(h.fs.Contents(c.file), contents);
    // No create means that the open found the existing file; a delete alone missing would not
    // prove it.
    EXPECT_TRUE(h.fs.creates().empty());
    EXPECT_TRUE(h.fs.deletes().empty());
  }
}

// A blank inside a name field is part of the name: "ne w.nes" is missing although NEW.NES is
// there, and its clean-up removes the file its open made, nothing else.
TEST(CheckAndReportHeader, AMissingNameWithABlankInsideRemovesOnlyItsOwnFile) {
  CartridgeHarness h;
  h.fs.AddFile("C:\\NEW.NES", Header(1, 0, 0));
  EndOf([&] { CheckAndReportHeader(h.channels, h.console, "ne w.nes"); });
  EXPECT_EQ(h.output(), kNoSuchFile);
  // The inner blank survives in the path while the letters are put in upper case.
  EXPECT_EQ(h.fs.creates(), std::vector<std::string>{"C:\\NE W.NES"});
  EXPECT_EQ(h.fs.deletes(), std::vector<std::string>{"C:\\NE W.NES"});
  EXPECT_EQ(h.fs.Contents("C:\\NEW.NES"), Header(1, 0, 0));
}

// In a folder where no file may be made, the padded name is still the existing file, and a
// name of its own is refused by the create, with one report and nothing before it.
TEST(CheckAndReportHeader, AFolderWithoutWritePermissionRefusesOnlyNewNames) {
  CartridgeHarness h;
  h.fs.AddFile("C:\\GAME.NES", Header(1, 0, 0));
  // Set after AddFile, so the folder already holds the file when it stops taking new ones.
  h.fs.SetWritable("C:\\", false);
  CheckAndReportHeader(h.channels, h.console, "game .nes");
  EXPECT_EQ(h.output(),
            Report(" 1 rombanks of program rom found...\r\n 16 Kb of program rom "
                   "available...\r\n 0  rombanks of video rom found...\r\n 0 Kb of "
                   "video rom available...\r\n",
                   "  * Rom has horizontal mirroring\r\n  * Rom uses mapper 0 \r\n", false));
  // A second harness keeps the first report out of the check that nothing is printed.
  CartridgeHarness refused;
  refused.fs.SetWritable("C:\\", false);
  EXPECT_EQ(
      RunTimeErrorOf([&] { CheckAndReportHeader(refused.channels, refused.console, "ne w.nes"); }),
      error::kPathFileAccessError);
  EXPECT_EQ(refused.output(), "");
  EXPECT_TRUE(refused.fs.creates().empty());
}

// Another program puts its own file under the missing name while the header is read: the
// clean-up finds another file there and leaves it.
TEST(CheckAndReportHeader, AFilePutInPlaceOfTheCreatedOneIsKept) {
  CartridgeHarness h;
  // The swap happens at the last moment, right before the delete, so the clean-up must recognise
  // its own file and cannot go by the name alone.
  h.fs.BeforeNext(FsOperation::kDelete, [&] { h.fs.ReplaceFile("C:\\LATE.NES", "theirs"); });
  EndOf([&] { CheckAndReportHeader(h.channels, h.console, "late.nes"); });
  EXPECT_EQ(h.output(), kNoSuchFile);
  EXPECT_EQ(h.fs.Contents("C:\\LATE.NES"), "theirs");
  EXPECT_FALSE(h.channels.IsOpen(kCartridgeChannel));
}

// The created file opens write-only only, so the first read fails: the error ends the run as
// it would anyway, and the file the open created goes with it.
TEST(CheckAndReportHeader, AnErrorAfterTheOpenRemovesTheFileItCreated) {
  CartridgeHarness h;
  // Queued failures are used up in order, one for each open: the first makes the name look
  // missing, the second turns down read-write access.
  h.fs.FailNext(FsOperation::kOpen, FsOutcome::kFileNotFound);
  h.fs.FailNext(FsOperation::kOpen, FsOutcome::kAccessDenied);  // read-write refused
  EXPECT_EQ(RunTimeErrorOf([&] { CheckAndReportHeader(h.channels, h.console, "new.nes"); }),
            error::kPathFileAccessError);
  EXPECT_EQ(h.output(), "");
  EXPECT_EQ(h.fs.creates().size(), 1u);
  EXPECT_FALSE(h.fs.Exists("C:\\NEW.NES"));
  EXPECT_FALSE(h.channels.IsOpen(kCartridgeChannel));
  EXPECT_EQ(h.fs.open_handle_count(), 0u);
}

// The leftover text has 27 characters and the message 25, so printing over it without clearing
// would leave its last two on the row.
TEST(CheckAndReportHeader, PrintsOnTheClearedScreen) {
  CartridgeHarness h(/*redirected=*/false);
  h.console.PrintText("left over from the dialogue", true);
  h.fs.AddFile("C:\\EMPTY.NES", "");
  EndOf([&] { CheckAndReportHeader(h.channels, h.console, "EMPTY.NES"); });
  EXPECT_EQ(std::string(h.screen.RowBytes(1)),
            "No such file my friend :)" + std::string(80 - 25, ' '));
  EXPECT_EQ(std::string(h.screen.RowBytes(2)), std::string(80, ' '));
  EXPECT_EQ(h.screen.row(), 2);
  EXPECT_EQ(h.screen.column(), 1);
}

// These must arrive as RunTimeError: a ProgramEnd would not be caught here and would fail the
// test. Nothing may be printed before them.
TEST(CheckAndReportHeader, RefusalsOfTheChannelLayerAreRunTimeErrors) {
  struct Case {
    const char* name;
    int error;
  };
  const Case cases[] = {
      {"", error::kBadFileNameOrNumber},
      {"*.nes", error::kBadFileName},
      {"nodir\\game.nes", error::kPathNotFound},
  };
  for (const Case& c : cases) {
    CartridgeHarness h;
    try {
      CheckAndReportHeader(h.channels, h.console, c.name);
      ADD_FAILURE() << "no error for " << c.name;
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), c.error) << c.name;
    }
    EXPECT_EQ(h.output(), "") << c.name;
  }
}

// The first two lines are printed once the magic has passed and before the next read, so a failure
// there leaves them standing with no bank line after them.
TEST(CheckAndReportHeader, AFailingReadEndsTheReportWithItsError) {
  CartridgeHarness h;
  h.fs.AddFile("C:\\GAME.NES", Header(1, 0, 0));
  // A queued kOk lets one read through, which moves the failure to the second.
  h.fs.FailNext(FsOperation::kReadAt, FsOutcome::kOk);  // the magic reads fine
  h.fs.FailNext(FsOperation::kReadAt, FsOutcome::kAccessDenied);
  try {
    CheckAndReportHeader(h.channels, h.console, "GAME.NES");
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), error::kPathFileAccessError);
  }
  EXPECT_EQ(h.output(), "NES cartridge rom found....\r\nLoading....\r\n");
}

}  // namespace
}  // namespace marvoc
