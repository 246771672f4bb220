// The diagnostic line after an error, for any typed answer as the subject, on a small drive.
//
// The input chooses the error number, the subject's role, whether the full name is known (as
// name resolution gives it) and the answer's bytes. Properties: the result is exactly one line
// that starts with "marvoc: " and ends with its newline; it holds no control byte, no DEL, no
// C1 control in UTF-8, no bidirectional control and no byte from 0x80 up that is not part of valid
// UTF-8 (nothing a terminal would act on, not a code page 437 byte sent raw).

#include <string>

#include "driver/error_diagnostic.h"
#include "file_system/memory_file_system.h"
#include "files/resolve_file_name.h"
#include "fuzz_support.h"
#include "runtime/run_time_error.h"

namespace marvoc::fuzz {
namespace {

constexpr SubjectRole kRoles[] = {SubjectRole::kNone,         SubjectRole::kDirectoryAnswer,
                                  SubjectRole::kListing,      SubjectRole::kFileAnswer,
                                  SubjectRole::kResourceFile, SubjectRole::kQuestion};
constexpr int kNumbers[] = {0, 5, 7, 52, 53, 57, 62, 64, 68, 70, 75, 76, 255};

// Valid UTF-8 from `at`: the length of its character, 0 if there is none.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead >= 0xC2 && lead < 0xE0   ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069 in UTF-8, which reorder a line.
bool IsBidiControl(std::string_view c) {
  if (c == "\xD8\x9C" || c == "\xE2\x80\x8E" || c == "\xE2\x80\x8F") return true;
  if (c.size() != 3 || c[0] != '\xE2') return false;
  const auto third = static_cast<unsigned char>(c[2]);
  return (c[1] == '\x80' && third >= 0xAA && third <= 0xAE) ||
         (c[1] == '\x81' && third >= 0xA6 && third <= 0xA9);
}

}  // namespace
}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvoc;
  fuzz::InputReader input(data, size);
  const int number = fuzz::kNumbers[input.Range(0, std::size(fuzz::kNumbers) - 1)];
  const SubjectRole role = fuzz::kRoles[input.Range(0, std::size(fuzz::kRoles) - 1)];
  const bool resolve = input.Bool();
  const std::string answer = input.Rest();

  MemoryFileSystem fs;
  fs.AddDrive('D');
  fs.AddFile("C:\\ROMS\\GAME.NES", "NES");
  fs.AddFile("C:\\EMPTY.NES");
  ErrorSubject subject{role, answer, {}, {}};
  if (resolve) {
    try {
      subject.full_name = ResolveFileName(fs, answer).full_name;
    } catch (const RunTimeError&) {
    }
  }
  const std::string line = ErrorDiagnosticLine(fs, number, subject, "/usr/share/marvoc");

  FUZZ_CHECK(line.rfind("marvoc: ", 0) == 0, "line '%s'", line.c_str());
  FUZZ_CHECK(!line.empty() && line.back() == '\n', "no newline at the end");
  for (std::size_t i = 0; i + 1 < line.size();) {
    const auto byte = static_cast<unsigned char>(line[i]);
    FUZZ_CHECK(byte >= 0x20 && byte != 0x7F, "control byte %02X at %zu", byte, i);
    if (byte < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = fuzz::Utf8Length(line, i);
    FUZZ_CHECK(length != 0, "byte %02X at %zu is no UTF-8", byte, i);
    FUZZ_CHECK(byte != 0xC2 || static_cast<unsigned char>(line[i + 1]) >= 0xA0,
               "a C1 control at %zu", i);
    const std::string_view character(line.data() + i, length);
    FUZZ_CHECK(!fuzz::IsBidiControl(character), "a bidirectional control at %zu", i);
    i += length;
  }
  return 0;
}
