#include "platform/host_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/terminal_display.h"
#include "platform/terminal_keyboard.h"
#include "platform/terminal_port.h"
#include "platform/terminal_session.h"

namespace marvoc {
namespace {

// TEMPORARY stand-ins until the console layer's fd sink and redirected key source land.
class FdSinkStandIn final : public ByteSink {
 public:
  explicit FdSinkStandIn(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override {
    buffer_.append(bytes);
    if (buffer_.size() >= 64 * 1024) Flush();
  }
  void Flush() override {
    std::string_view rest = buffer_;
    while (!rest.empty()) {
      const ssize_t n = ::write(fd_, rest.data(), rest.size());
      if (n > 0) {
        rest.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;
      }
    }
    buffer_.clear();
  }

 private:
  int fd_;
  std::string buffer_;
};

class ByteKeysStandIn final : public KeySource {
 public:
  explicit ByteKeysStandIn(int fd) : fd_(fd) {}
  Key ReadKey() override {
    for (;;) {
      unsigned char c;
      const ssize_t n = ::read(fd_, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return SpecialKey(KeyCode::kEndOfInput);
      if (c == 13) return SpecialKey(KeyCode::kEnter);
      if (c == 10) continue;
      return CharacterKey(c);
    }
  }
  void DiscardTypeAhead() override {}

 private:
  int fd_;
};

class TerminalHostConsole final : public HostConsole {
 public:
  TerminalHostConsole() {
    output_is_console_ = ::isatty(STDOUT_FILENO) == 1;
    input_is_console_ = ::isatty(STDIN_FILENO) == 1;

    int display_fd = -1;
    if (output_is_console_) {
      display_fd = STDOUT_FILENO;
    } else {
      redirected_ = std::make_unique<FdSinkStandIn>(STDOUT_FILENO);
      // The screen (the echo of answers) goes to the controlling terminal if there is one.
      own_tty_fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (own_tty_fd_ >= 0 && ::isatty(own_tty_fd_) == 1) display_fd = own_tty_fd_;
    }
    if (display_fd >= 0) {
      port_ = std::make_unique<FdTerminalPort>(display_fd);
      terminal_display_ = std::make_unique<TerminalDisplay>(*port_);
      display_ = terminal_display_.get();
    } else {
      display_ = &null_display_;
    }

    if (input_is_console_) {
      TerminalDisplay* redraw = terminal_display_.get();
      keys_ = std::make_unique<TerminalKeyboard>(STDIN_FILENO, [redraw] {
        if (redraw != nullptr) redraw->RedrawIfResized();
      });
    } else {
      keys_ = std::make_unique<ByteKeysStandIn>(STDIN_FILENO);
    }

    BeginTerminalSession(TerminalSessionSetup{input_is_console_ ? STDIN_FILENO : -1, display_fd});
  }

  ~TerminalHostConsole() override {
    Restore();
    if (own_tty_fd_ >= 0) ::close(own_tty_fd_);
  }

  Display& display() override { return *display_; }
  KeySource& keys() override { return *keys_; }
  ByteSink* redirected_output() override { return redirected_.get(); }
  bool input_is_console() const override { return input_is_console_; }
  bool output_is_console() const override { return output_is_console_; }

  void Restore() override {
    if (redirected_) redirected_->Flush();
    RestoreTerminalSession();
  }

 private:
  bool output_is_console_ = false;
  bool input_is_console_ = false;
  int own_tty_fd_ = -1;
  std::unique_ptr<ByteSink> redirected_;
  std::unique_ptr<FdTerminalPort> port_;
  std::unique_ptr<TerminalDisplay> terminal_display_;
  NullDisplay null_display_;
  Display* display_ = nullptr;
  std::unique_ptr<KeySource> keys_;
};

}  // namespace

std::unique_ptr<HostConsole> OpenHostConsole() { return std::make_unique<TerminalHostConsole>(); }

}  // namespace marvoc
