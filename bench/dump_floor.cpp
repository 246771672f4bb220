// The practical floor for the program-ROM dump: what a small program that does nothing else
// costs, in its tight form. It maps the image with every page read in at once (MAP_POPULATE),
// keeps each byte value's whole output line in a 32-byte slot with its length (0 for a value
// without a record), and for every program-ROM byte copies 16 bytes of its slot and moves on by
// the length: the same work for every byte, so there is no branch on the byte's value to
// mispredict. The lines go out in 1 MB writes. Its output is the part of marvoc's "y" output
// that follows the emulation banner, byte for byte, so the bench can check the two against each
// other.
//
// usage: dump_floor IMAGE OPCODES.RES > output

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kBankSize = 16384;
constexpr std::size_t kWriteSize = 1024 * 1024;
constexpr std::size_t kCopySize = 16;
constexpr std::size_t kSlotSize = 32;
constexpr int kMaxRecords = 255;

// The whole file, or an empty string.
std::string Slurp(const char* path) {
  std::string text;
  if (FILE* file = std::fopen(path, "rb")) {
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    std::fclose(file);
  }
  return text;
}

// The resource file's lines end at CR (a CR LF counts once); NUL bytes are dropped; byte 26
// ends the data; a LF directly before a CR keeps that CR inside the line. Good enough for the
// shipped file, which is all the floor needs to read.
bool NextLine(const std::string& text, std::size_t& at, std::string& line) {
  line.clear();
  if (at >= text.size() || text[at] == 26) return false;
  bool after_lf = false;
  while (at < text.size() && text[at] != 26) {
    const char c = text[at++];
    if (c == '\r' && !after_lf) {
      if (at < text.size() && text[at] == '\n') ++at;
      return true;
    }
    if (c == 0) {
      after_lf = false;
      continue;
    }
    line.push_back(c);
    after_lf = c == '\n';
  }
  return true;
}

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dump_floor IMAGE OPCODES.RES\n");
    return 2;
  }
  // Each byte value's whole output line, mnemonic and CR LF, or nothing; a later record for a
  // value replaces an earlier one, and value 0 never prints.
  std::string lines[256];
  const std::string resource = Slurp(argv[2]);
  std::size_t at = 0;
  std::string key, text;
  for (int record = 0; record < kMaxRecords && NextLine(resource, at, key); ++record) {
    if (key == "#EOF" || key.empty()) break;
    if (!NextLine(resource, at, text)) text.clear();
    const auto value = static_cast<unsigned char>(key[0]);
    if (value != 0) lines[value] = text + "\r\n";
  }
  alignas(kSlotSize) static char slots[256][kSlotSize];
  std::size_t lengths[256];
  bool all_short = true;
  for (int value = 0; value < 256; ++value) {
    lengths[value] = lines[value].size();
    all_short = all_short && lengths[value] <= kCopySize;
    std::memcpy(slots[value], lines[value].data(), std::min(lengths[value], kSlotSize));
  }

  const int fd = open(argv[1], O_RDONLY);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0 || status.st_size < static_cast<off_t>(kHeaderSize)) {
    std::perror(argv[1]);
    return 1;
  }
  const std::size_t size = static_cast<std::size_t>(status.st_size);
  const auto* image = static_cast<const unsigned char*>(
      mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0));
  if (image == MAP_FAILED) return 1;
  const std::size_t rom = std::min(size - kHeaderSize, image[4] * kBankSize);
  const unsigned char* bytes = image + kHeaderSize;

  // Room for one more fixed copy past the flush mark, so the loop never tests a length.
  std::vector<char> buffer(kWriteSize + kSlotSize);
  char* const flush_mark = buffer.data() + kWriteSize;
  char* out = buffer.data();
  if (all_short) {
    for (std::size_t i = 0; i < rom; ++i) {
      const unsigned char value = bytes[i];
      std::memcpy(out, slots[value], kCopySize);
      out += lengths[value];
      if (out >= flush_mark) {
        WriteAll(STDOUT_FILENO, buffer.data(), static_cast<std::size_t>(out - buffer.data()));
        out = buffer.data();
      }
    }
  } else {
    // A resource file with a line longer than the fixed copy: each line copied by its length.
    for (std::size_t i = 0; i < rom; ++i) {
      const std::string& line = lines[bytes[i]];
      if (out + line.size() > flush_mark) {
        WriteAll(STDOUT_FILENO, buffer.data(), static_cast<std::size_t>(out - buffer.data()));
        out = buffer.data();
      }
      std::memcpy(out, line.data(), line.size());
      out += line.size();
    }
  }
  WriteAll(STDOUT_FILENO, buffer.data(), static_cast<std::size_t>(out - buffer.data()));
  return 0;
}
