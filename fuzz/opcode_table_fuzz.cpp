// The opcode table loader on any resource file.
//
// The first byte picks the form of C:OPCODES.RES: even takes the rest as the file's bytes
// (repeated, see RepeatedContents); odd builds records from the input (a key byte and a text
// of up to 24 bytes, CR LF ends, now and then a bare CR, LF or NUL, maybe "#EOF" at the end).
// Properties: the table is what the file's records say, read with the text line rules
// (text_lines_model.h): at most 255 records, "#EOF" ends them, a later record for a byte
// replaces an earlier one, an entry's key is the byte's hexadecimal text and only loaded
// entries have one; an empty key line is "Illegal function call", a file that ends inside the
// records "Input past end of file"; the resource channel is closed after a load.

#include <string>

#include "file_system/memory_file_system.h"
#include "fuzz_support.h"
#include "opcodes/opcode_table.h"
#include "runtime/run_time_error.h"
#include "text_lines_model.h"

namespace marvoc::fuzz {
namespace {

std::string BuiltRecords(InputReader& input) {
  std::string contents;
  const int records = input.Range(0, 300);
  for (int i = 0; i < records && !input.empty(); ++i) {
    contents += static_cast<char>(input.Byte());
    contents += "\r\n";
    contents += input.Bytes(24);
    const int end = input.Range(0, 15);
    contents += end == 0 ? "\r" : end == 1 ? "\n" : end == 2 ? std::string("\0", 1) : "\r\n";
  }
  if (input.Bool()) contents += "#EOF\r\n";
  return contents;
}

// The table the records give, or the error that loading must raise.
struct ExpectedTable {
  OpcodeTable table;
  int error = 0;
};

ExpectedTable ExpectedFrom(std::string_view contents) {
  const ExpectedLines lines = ExpectedTextLines(contents);
  ExpectedTable expected;
  std::size_t next = 0;
  // The next line, or false with the error of a read past the lines the file holds.
  auto take = [&](std::string& line) {
    if (next < lines.lines.size()) {
      line = lines.lines[next++];
      return true;
    }
    expected.error = lines.too_long ? error::kIllegalFunctionCall : error::kInputPastEndOfFile;
    return false;
  };
  for (int record = 0; record < kMaxOpcodeRecords; ++record) {
    std::string key_line;
    if (!take(key_line)) return expected;
    if (key_line == "#EOF") break;
    if (key_line.empty()) {
      expected.error = error::kIllegalFunctionCall;
      return expected;
    }
    const auto value = static_cast<unsigned char>(key_line[0]);
    expected.table.key[value] = HexText(value);
    if (!take(expected.table.mnemonic[value])) return expected;
  }
  return expected;
}

void CheckHexText() {
  for (int value = 0; value < 256; ++value) {
    const std::string text = HexText(value);
    FUZZ_CHECK(!text.empty() && text.size() <= 2 && (text.size() == 1 || text[0] != '0') &&
                   std::stoi(text, nullptr, 16) == value &&
                   text.find_first_not_of("0123456789ABCDEF") == std::string::npos,
               "HexText(%d) is '%s'", value, text.c_str());
  }
}

}  // namespace
}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvoc;
  static const bool hex_checked = (fuzz::CheckHexText(), true);
  (void)hex_checked;
  fuzz::InputReader input(data, size);
  const std::string contents =
      input.Bool() ? fuzz::BuiltRecords(input) : fuzz::RepeatedContents(input.Rest());
  const fuzz::ExpectedTable expected = fuzz::ExpectedFrom(contents);

  MemoryFileSystem file_system;
  file_system.AddFile("C:\\OPCODES.RES", contents);
  FileChannels channels(file_system);
  try {
    const OpcodeTable table = LoadOpcodeTable(channels);
    FUZZ_CHECK(expected.error == 0, "the load succeeded where error %d was due", expected.error);
    for (int value = 0; value < 256; ++value) {
      FUZZ_CHECK(table.key[value] == expected.table.key[value] &&
                     table.mnemonic[value] == expected.table.mnemonic[value],
                 "entry %d is '%s' '%s', not '%s' '%s'", value, table.key[value].c_str(),
                 fuzz::Printable(table.mnemonic[value]).c_str(), expected.table.key[value].c_str(),
                 fuzz::Printable(expected.table.mnemonic[value]).c_str());
    }
    FUZZ_CHECK(!channels.IsOpen(kOpcodeChannel), "the resource channel stayed open");
  } catch (const RunTimeError& error) {
    FUZZ_CHECK(error.number() == expected.error, "the load raised %d, not %d", error.number(),
               expected.error);
  }
  return 0;
}
