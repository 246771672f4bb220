// The answer rules on any typed line.
//
// Properties: the value is a piece of the line; an unquoted answer is refused exactly when the
// line holds a comma, and its value is the line without blanks at either end; a quoted answer
// is refused exactly when something other than blanks follows its closing quote, and its value
// holds no quote; an accepted value typed again as the answer (bare, or quoted with blanks
// around) gives itself back.

#include <string>

#include "console/answer_rules.h"
#include "fuzz_support.h"

namespace marvoc::fuzz {
namespace {

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void Check(std::string_view line) {
  const std::optional<std::string_view> value = ParseAnswer(line);
  const std::string_view trimmed = Trimmed(line);
  const bool quoted = !trimmed.empty() && trimmed.front() == '"';
  if (value) {
    FUZZ_CHECK(
        value->data() >= line.data() && value->data() + value->size() <= line.data() + line.size(),
        "the value of '%s' is not a piece of the line", Printable(line).c_str());
  }
  if (!quoted) {
    const bool has_comma = line.find(',') != std::string_view::npos;
    FUZZ_CHECK(value.has_value() != has_comma, "'%s' was %s", Printable(line).c_str(),
               value ? "accepted with a comma" : "refused without a comma");
    if (!value) return;
    FUZZ_CHECK(*value == trimmed, "'%s' gave '%s'", Printable(line).c_str(),
               Printable(*value).c_str());
    if (!value->empty()) {
      const std::optional<std::string_view> again = ParseAnswer(*value);
      FUZZ_CHECK(again && *again == *value, "the value '%s' typed again changed",
                 Printable(*value).c_str());
    }
    return;
  }
  const std::size_t close = trimmed.find('"', 1);
  const bool tail_ok = close == std::string_view::npos || close + 1 == trimmed.size();
  FUZZ_CHECK(value.has_value() == tail_ok, "quoted '%s' was %s", Printable(line).c_str(),
             value ? "accepted" : "refused");
  if (!value) return;
  FUZZ_CHECK(value->find('"') == std::string_view::npos, "the value '%s' holds a quote",
             Printable(*value).c_str());
  const std::string requoted = "  \"" + std::string(*value) + "\" ";
  const std::optional<std::string_view> again = ParseAnswer(requoted);
  FUZZ_CHECK(again && *again == *value, "the value '%s' quoted again changed",
             Printable(*value).c_str());
}

}  // namespace
}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  marvoc::fuzz::Check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
