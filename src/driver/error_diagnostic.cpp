#include "driver/error_diagnostic.h"

#include <optional>

#include "file_system/dos_characters.h"
#include "file_system/drive_variable.h"
#include "files/resolve_file_name.h"
#include "runtime/printable_text.h"
#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

// A typed name, shown as typed: its bytes are code page 437, so the high ones are escaped.
std::string Shown(std::string_view name) { return PrintableDosText(name); }

// An answer that a Linux user typed as a host path: "/home/u/roms", "~/roms", "roms/game.nes".
bool LooksLikeHostPath(std::string_view answer) {
  return !answer.empty() &&
         (answer.front() == '/' || answer.front() == '~' || answer.find('/') != answer.npos);
}

// The text for a shell command line: as it is when it holds only characters a shell takes
// literally (and a leading ~, which it should expand), else in single quotes after a leading
// "~/".
std::string ShellWord(std::string_view text) {
  // The shell expands a leading "~/" only outside quotes.
  if (text.size() > 2 && text.substr(0, 2) == "~/") return "~/" + ShellWord(text.substr(2));
  bool plain = !text.empty();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool literal = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') ||
                         std::string_view("/._-+,:@%").find(c) != std::string_view::npos;
    if (!literal && !(c == '~' && i == 0)) plain = false;
  }
  if (plain) return std::string(text);
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The hint for an answer that looks like a host path: the folder to map as drive C.
std::string HostPathHint(const ErrorSubject& subject) {
  std::string folder = subject.name;
  std::string then = "press Enter at the first question";
  if (subject.role == SubjectRole::kFileAnswer) {
    const std::size_t slash = folder.rfind('/');
    const std::string file = folder.substr(slash + 1);
    folder = slash == 0 ? "/" : folder.substr(0, slash);
    then = "answer " + Shown(file);
  }
  return "; answers are DOS names on marvoc's drives: to use the host folder " + Shown(folder) +
         ", run MARVOC_DRIVE_C=" + PrintableDosText(ShellWord(folder)) + " marvoc and " + then;
}

// The full name that a directory answer stands for (the directory change takes the answer as
// it is; it is resolved here the way a file name would be), or empty when it resolves to none.
std::string FullNameOf(FileSystem& file_system, const ErrorSubject& subject) {
  if (!subject.full_name.empty() || subject.role != SubjectRole::kDirectoryAnswer) {
    return subject.full_name;
  }
  try {
    return ResolveFileName(file_system, subject.name).full_name;
  } catch (const RunTimeError&) {
    return {};
  }
}

// "NAME is HOST (what the host has there)", or, for a drive that does not exist, which variable
// would map it. `outcome` is what the host has at the name.
std::string WhereItIs(FileSystem& file_system, const std::string& shown_name,
                      const std::string& full_name, bool names_directory, const std::string& cause,
                      FsOutcome& outcome) {
  std::string host_path;
  outcome = file_system.HostPath(full_name, host_path);
  const char letter = UpperCaseAscii(full_name[0]);
  if (outcome == FsOutcome::kNoSuchDrive) {
    // Name resolution takes any byte before the colon for the drive.
    if (letter < 'A' || letter > 'Z') return shown_name + " is on no drive (they are A: to Z:)";
    std::string text = shown_name + " is on drive " + letter + ":, ";
    if (host_path.empty()) {
      return text + "which is not mapped (" + DriveVariableName(letter) + "=FOLDER maps it)";
    }
    return text + "whose folder " + PrintableText(host_path) + " (" + DriveVariableName(letter) +
           ") is no directory";
  }
  std::string text = shown_name + " is " + PrintableText(host_path);
  std::string what;
  switch (outcome) {
    case FsOutcome::kFileNotFound:
      what = names_directory ? "no such directory" : "no such file";
      break;
    case FsOutcome::kPathNotFound:
      what = "no such directory";
      break;
    default:
      break;
  }
  if (!cause.empty()) what += (what.empty() ? "" : "; ") + cause;
  return what.empty() ? text : text + " (" + what + ")";
}

// The drive a name names with a leading "X:", as the full name of its root; empty without one.
std::string DriveRootOf(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return {};
  return std::string(1, UpperCaseAscii(name[0])) + ":\\";
}

std::string Prefix(int error_number) {
  if (error_number == kNoSuchFileDiagnostic) return "marvoc: no cartridge image";
  return "marvoc: error " + std::to_string(error_number) + " (" +
         std::string(RunTimeErrorMessage(error_number)) + ")";
}

// The line's text after the prefix for a subject that names no file: a question, an empty file
// answer, nothing at all; nullopt for a subject that names one.
std::optional<std::string> WithoutAName(int error_number, const ErrorSubject& subject) {
  const std::string name = Shown(subject.name);
  switch (subject.role) {
    case SubjectRole::kNone:
      return "";
    case SubjectRole::kQuestion:
      if (error_number == error::kInputPastEndOfFile) {
        return ": standard input ended before the answer to \"" + name + "\"";
      }
      return ": at the question \"" + name + "\"";
    case SubjectRole::kFileAnswer:
      if (subject.name.empty()) return ": the file answer is empty";
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// What the listing searched (the pattern's directory) and why it found nothing.
std::string ListingText(FileSystem& file_system, int error_number, const ErrorSubject& subject,
                        const std::string& full_name) {
  const std::string name = Shown(subject.name);
  const std::string directory = full_name.substr(0, full_name.rfind('\\') + 1);
  std::string host_path;
  file_system.HostPath(directory, host_path);
  const std::string where = Shown(directory) + " (" + PrintableText(host_path) + ")";
  if (!subject.cause.empty()) return ": listing " + name + " in " + where + ": " + subject.cause;
  if (error_number == error::kFileNotFound) {
    return ": nothing in " + where + " matches " + name +
           "; the listing needs at least one .nes file there";
  }
  return ": listing " + name + " in " + where;
}

// The line's text after the prefix for a subject that names a file or a directory: the name,
// what it stands for on the host and what is there.
std::string NamedText(FileSystem& file_system, int error_number, const ErrorSubject& subject) {
  const std::string name = Shown(subject.name);
  std::string full_name = FullNameOf(file_system, subject);
  const bool names_directory = subject.role == SubjectRole::kDirectoryAnswer;
  FsOutcome outcome = FsOutcome::kOk;
  if (error_number == error::kBadFileName) {
    return ": " + name + " is no DOS file name (8 characters, a dot and 3 more; no * or ?)";
  }
  if (full_name.empty()) {
    // Resolution itself failed, as it does on a drive that does not exist.
    full_name = DriveRootOf(subject.name);
    if (full_name.empty()) {
      return ": " + name + (names_directory ? " is no DOS path" : " is no DOS name");
    }
    return ": " + WhereItIs(file_system, name, full_name, names_directory, subject.cause, outcome);
  }
  if (subject.role == SubjectRole::kListing) {
    return ListingText(file_system, error_number, subject, full_name);
  }
  std::string text =
      ": " + WhereItIs(file_system, name, full_name, names_directory, subject.cause, outcome);
  // No byte could be read: the name is missing (the open's empty file was held in memory
  // only), or it is an empty file.
  if (error_number == kNoSuchFileDiagnostic && outcome == FsOutcome::kOk) {
    text += " (an empty file)";
  }
  return text;
}

// The hint that helps, if any: how to map a host folder the answer named, or where the
// installed copy of a missing resource file is.
std::string HintFor(int error_number, const ErrorSubject& subject, std::string_view data_dir) {
  // A file answer needs a folder in it for the hint: "~bob" alone is no path to a file.
  const bool answer =
      subject.role == SubjectRole::kDirectoryAnswer ||
      (subject.role == SubjectRole::kFileAnswer && subject.name.find('/') != std::string::npos);
  if (answer && LooksLikeHostPath(subject.name)) return HostPathHint(subject);
  // Only a file that is missing indeed is one that a copy stands in for.
  if (subject.role == SubjectRole::kResourceFile && error_number == error::kFileNotFound &&
      subject.cause.empty()) {
    return "; a copy is in " + PrintableText(data_dir);
  }
  return {};
}

}  // namespace

std::string ErrorDiagnosticLine(FileSystem& file_system, int error_number,
                                const ErrorSubject& subject, std::string_view data_dir) {
  const std::string prefix = Prefix(error_number);
  if (std::optional<std::string> text = WithoutAName(error_number, subject)) {
    return prefix + *text + "\n";
  }
  return prefix + NamedText(file_system, error_number, subject) +
         HintFor(error_number, subject, data_dir) + "\n";
}

}  // namespace marvoc
