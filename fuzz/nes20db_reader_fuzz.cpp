// The NES 2.0 XML database reader on any bytes: malformed nesting, huge attributes and values,
// entities, wrong hex and overflowing sizes end in an error whose place lies in the input and that
// keeps no entry; what is read holds only values the input holds (dat_reader_check.h).

#include "dat/nes20db_reader.h"
#include "dat_reader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  marvoc::fuzz::CheckReaderOutcome(text, marvoc::dat::ParseNes20Db(text));
  return 0;
}
