#pragma once
// Zip archives written byte by byte from the format's layout (local headers, central directory,
// end record), so that a test can make any member it needs, lies included: a declared size
// other than the data's, an encryption flag, a name in any bytes with or without the UTF-8 flag.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace marvoc::testing {

struct ZipMember {
  std::string name;  // the stored bytes
  std::string data;
  bool deflate = false;
  bool utf8_flag = false;
  bool encrypted_flag = false;
  std::optional<std::uint32_t> declared_size;  // the uncompressed size written; else the data's

  ZipMember(std::string stored_name, std::string bytes)
      : name(std::move(stored_name)), data(std::move(bytes)) {}
  ZipMember& Deflated() {
    deflate = true;
    return *this;
  }
  ZipMember& FlaggedUtf8() {
    utf8_flag = true;
    return *this;
  }
  ZipMember& FlaggedEncrypted() {
    encrypted_flag = true;
    return *this;
  }
  ZipMember& Declaring(std::uint32_t size) {
    declared_size = size;
    return *this;
  }
};

inline std::string RawDeflate(const std::string& data) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, data.size()) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
inline void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

inline std::string ZipBytes(const std::vector<ZipMember>& members) {
  std::string out;
  std::string central;
  for (const ZipMember& m : members) {
    const std::string stored = m.deflate ? RawDeflate(m.data) : m.data;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
    const std::uint32_t flags = (m.utf8_flag ? 0x800 : 0) | (m.encrypted_flag ? 1 : 0);
    const std::uint32_t size = m.declared_size.value_or(static_cast<std::uint32_t>(m.data.size()));
    const auto offset = static_cast<std::uint32_t>(out.size());
    const auto common = [&](std::string& to) {
      Put16(to, 20);  // version needed
      Put16(to, flags);
      Put16(to, m.deflate ? 8 : 0);
      Put16(to, 0);       // time
      Put16(to, 0x5021);  // date: 2020-01-01
      Put32(to, crc);
      Put32(to, static_cast<std::uint32_t>(stored.size()));
      Put32(to, size);
      Put16(to, static_cast<std::uint32_t>(m.name.size()));
      Put16(to, 0);  // extra field
    };
    Put32(out, 0x04034b50);
    common(out);
    out += m.name;
    out += stored;
    Put32(central, 0x02014b50);
    Put16(central, 0x0314);  // made by: Unix, 2.0
    common(central);
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    Put32(central, m.name.size() && m.name.back() == '/' ? 0x41ED0010u : 0x81A40000u);
    Put32(central, offset);
    central += m.name;
  }
  const auto central_offset = static_cast<std::uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(members.size()));
  Put16(out, static_cast<std::uint32_t>(members.size()));
  Put32(out, static_cast<std::uint32_t>(central.size()));
  Put32(out, central_offset);
  Put16(out, 0);
  return out;
}

}  // namespace marvoc::testing
