#include "runtime/utf8_sequence.h"

namespace marvoc {
namespace {

struct Lead {
  std::size_t length = 0;  // 0: no lead byte
  unsigned low = 0x80;     // the range of the second byte: no overlong form, no surrogate
  unsigned high = 0xBF;
};

Lead LeadOf(unsigned char byte) {
  if (byte < 0x80) return {1, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return {2};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  if (byte >= 0xF1 && byte <= 0xF3) return {4};
  return {};
}

// How many bytes from `at` fit the character its lead byte starts.
std::size_t FittingBytes(std::string_view bytes, std::size_t at, const Lead& lead) {
  std::size_t k = 1;
  for (; k < lead.length && at + k < bytes.size(); ++k) {
    const auto next = static_cast<unsigned char>(bytes[at + k]);
    if (next < (k == 1 ? lead.low : 0x80) || next > (k == 1 ? lead.high : 0xBF)) break;
  }
  return k;
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t at) {
  const Lead lead = LeadOf(static_cast<unsigned char>(bytes[at]));
  if (lead.length <= 1) return lead.length;
  return FittingBytes(bytes, at, lead) == lead.length ? lead.length : 0;
}

std::size_t Utf8BadSequenceLength(std::string_view bytes, std::size_t at) {
  const Lead lead = LeadOf(static_cast<unsigned char>(bytes[at]));
  if (lead.length == 0) return 1;
  return FittingBytes(bytes, at, lead);
}

}  // namespace marvoc
