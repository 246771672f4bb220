/*
 * Reads a database file into memory, picks its format from the content rather than the file name,
 * and passes the text to the matching parser. LoadDatabase does the file work and turns failures
 * into text; ParseDatabase tells XML, sorted by its root element, from clrmamepro. Parsed entries
 * own their strings, so the file's buffer can go once parsing is done.
 */
#include "dat/database_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dat/clrmamepro_reader.h"
#include "dat/logiqx_reader.h"
#include "dat/nes20db_reader.h"

namespace marvoc::dat {
namespace {

// Larger than any ROM database there is; a bigger file is refused before it is read.
constexpr std::uint64_t kMaxDatabaseSize = std::uint64_t{1} << 30;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The name of the XML document's first element, skipping the declaration, comments,
// processing instructions and a DOCTYPE; empty when `text` does not start like XML.
std::string_view RootElementName(std::string_view text) {
  std::size_t at = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
  for (;;) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at >= text.size() || text[at] != '<') return {};
    const std::string_view rest = text.substr(at);
    std::size_t end = std::string_view::npos;
    if (rest.starts_with("<?")) {
      end = rest.find("?>");
      if (end != std::string_view::npos) end += 2;
    } else if (rest.starts_with("<!--")) {
      end = rest.find("-->");
      if (end != std::string_view::npos) end += 3;
    } else if (rest.starts_with("<!")) {
      const std::size_t bracket = rest.find('[');
      const std::size_t close = rest.find('>');
      // An internal subset may hold ">" of its own, as in `<!DOCTYPE a [<!ELEMENT b (c)>]>`, so
      // the search is for "]>" instead of the first ">".
      if (bracket != std::string_view::npos && bracket < close) {
        end = rest.find("]>", bracket);
        if (end != std::string_view::npos) end += 2;
      } else if (close != std::string_view::npos) {
        end = close + 1;
      }
    } else {
      std::size_t name_end = 1;
      while (name_end < rest.size() && !IsSpace(rest[name_end]) && rest[name_end] != '>' &&
             rest[name_end] != '/')
        ++name_end;
      // For `<nes20db>` name_end stops at 8, which gives the 7 characters after "<".
      return rest.substr(1, name_end - 1);
    }
    if (end == std::string_view::npos) return "?";  // unterminated: the XML reader says where
    at += end;
  }
}

bool LooksLikeXml(std::string_view text) {
  std::size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (at < text.size() && IsSpace(text[at])) ++at;
  return at < text.size() && text[at] == '<';
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Copying is barred because two owners would close the same descriptor twice.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The whole file, or the reason it could not be read.
std::string ReadWholeFile(const std::string& path, std::string& contents) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer. The type is checked on the
  // open descriptor, so it is that of the file actually read.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return std::strerror(errno);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  if (static_cast<std::uint64_t>(status.st_size) > kMaxDatabaseSize) {
    return "larger than any ROM database (" + std::to_string(status.st_size) + " bytes)";
  }
  contents.resize(static_cast<std::size_t>(status.st_size));
  std::size_t filled = 0;
  for (;;) {
    // The buffer needs free room before each read, so that 0 can only mean the end of the file. A
    // 100-byte file fills 100 bytes, grows the buffer to 65636, reads 0 and is trimmed back to
    // 100.
    if (filled == contents.size()) contents.resize(filled + 65536);  // it grew: read on
    const ssize_t got = ::read(file.get(), contents.data() + filled, contents.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::strerror(errno);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
    // The file can grow after fstat, so the limit is checked again on what was read.
    if (filled > kMaxDatabaseSize) return "larger than any ROM database";
  }
  contents.resize(filled);
  return {};
}

}  // namespace

ParseOutcome ParseDatabase(std::string_view text) {
  if (LooksLikeXml(text)) {
    // Any other root, including the "?" of an unterminated prolog, goes to the Logiqx parser.
    return RootElementName(text) == "nes20db" ? ParseNes20Db(text) : ParseLogiqx(text);
  }
  std::size_t at = 0;
  while (at < text.size() && IsSpace(text[at])) ++at;
  // A text of nothing but blanks gets its own error here, before the fallback to clrmamepro.
  if (at == text.size()) {
    ParseOutcome outcome;
    outcome.error = ParseError{"empty: no database in it", LineOf(text, at), at};
    return outcome;
  }
  return ParseClrmamepro(text);
}

LoadOutcome LoadDatabase(const std::string& path) {
  LoadOutcome outcome;
  std::string contents;
  outcome.error = ReadWholeFile(path, contents);
  if (!outcome.ok()) return outcome;
  ParseOutcome parsed = ParseDatabase(contents);
  if (!parsed.ok()) {
    outcome.error = DescribeError(*parsed.error);
    return outcome;
  }
  outcome.database = std::move(parsed.database);
  outcome.database.path = path;
  return outcome;
}

}  // namespace marvoc::dat
