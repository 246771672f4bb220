#include "repair/fix_report.h"

#include "runtime/printable_text.h"

namespace marvoc::repair {

std::string HeaderHex(const HeaderBytes& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

std::string ChangeBlock(const std::string& path, const PlannedFix& plan,
                        const std::string& outcome) {
  std::string block = PrintableText(path) + "\n";
  block += "  header now: " + HeaderHex(plan.old_header) + "\n";
  block += "  header new: " + HeaderHex(plan.new_header) + "\n";
  for (const dat::FieldDifference& difference : plan.differences) {
    block += "  " + PrintableText(difference.field) + ": " + PrintableText(difference.found) +
             " -> " + PrintableText(difference.expected) + "\n";
  }
  if (!outcome.empty()) block += "  " + outcome + "\n";
  return block;
}

std::string SummaryLine(const FixCounts& counts, bool write) {
  std::string line = "marvoc: --fix-headers: " + std::to_string(counts.images) + " images, " +
                     std::to_string(counts.right) + " right, " + std::to_string(counts.to_change) +
                     (write ? " changed, " : " to change, ") + std::to_string(counts.refused) +
                     " refused, ";
  if (write) line += std::to_string(counts.not_written) + " not written, ";
  line += std::to_string(counts.no_bytes) + " differ without the bytes to write, " +
          std::to_string(counts.no_header_known) + " without a known header, " +
          std::to_string(counts.headerless) + " headerless, " + std::to_string(counts.unknown) +
          " unknown to the databases; " + std::to_string(counts.not_images) + " not images\n";
  return line;
}

}  // namespace marvoc::repair
