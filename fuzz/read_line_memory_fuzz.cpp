// Line reading on an Input channel over the in-memory file system, on any file contents.
//
// The contents come from the input (see RepeatedContents). Properties: every line read is the
// model's line (text_lines_model.h), in order, across the channel's 4 KB chunks; after the
// last one comes "Input past end of file" (or "Illegal function call" for a line that is too
// long) and a refused read leaves the line variable as it was.

#include "file_system/memory_file_system.h"
#include "read_line_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvoc;
  const std::string contents =
      fuzz::RepeatedContents(std::string_view(reinterpret_cast<const char*>(data), size));
  MemoryFileSystem file_system;
  file_system.AddFile("C:\\T.TXT", contents);
  FileChannels channels(file_system);
  channels.OpenChannel("T.TXT", kOpcodeChannel, ChannelMode::kInput);
  fuzz::CheckLinesRead(channels, kOpcodeChannel, contents);
  return 0;
}
