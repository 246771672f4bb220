// Line reading on an Input channel over the host file system, on a real file read with
// positioned reads.
//
// The contents come from the input (see RepeatedContents) and are written to a file in a
// temporary drive C. Properties: as for the in-memory file system, every line read is the
// model's line (text_lines_model.h) and the end or a too-long line is refused as the model says.

#include "linux_fs/host_file_system.h"
#include "linux_fs/temp_tree.h"
#include "read_line_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvoc;
  // Drive C for every run: a temporary directory, removed when the fuzzer ends.
  static const TempTree drive;
  const std::string contents =
      fuzz::RepeatedContents(std::string_view(reinterpret_cast<const char*>(data), size));
  drive.Write("t.txt", contents);
  HostFileSystem file_system(FakeEnvironment({{"MARVOC_DRIVE_C", drive.root()}}), drive.root());
  FileChannels channels(file_system);
  channels.OpenChannel("T.TXT", kOpcodeChannel, ChannelMode::kInput);
  fuzz::CheckLinesRead(channels, kOpcodeChannel, contents);
  return 0;
}
