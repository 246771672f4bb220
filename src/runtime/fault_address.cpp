#include "runtime/fault_address.h"

#include <string_view>

namespace marvoc {
namespace {

FaultAddress g_current_statement;

// FNV-1a over the file's base name, folded to 16 bits: independent of where the tree was built.
std::uint16_t SourceFileNumber(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : path) {
    hash ^= c;
    hash *= 16777619u;
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

}  // namespace

FaultAddress FaultAddressOf(const std::source_location& where) {
  return FaultAddress{SourceFileNumber(where.file_name()),
                      static_cast<std::uint16_t>(where.line())};
}

void MarkStatement(std::source_location where) { g_current_statement = FaultAddressOf(where); }

FaultAddress CurrentFaultAddress() { return g_current_statement; }

}  // namespace marvoc
