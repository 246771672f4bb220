#pragma once
// What the program was working on when an end began: the name a failing operation was given,
// for the diagnostic line on standard error that follows a run-time error report. The driver
// opens a scope for each stage that works on a name (the directory answer, the listing's
// pattern, the file answer, the opcode resource file, a question); name resolution adds the
// full name it built for that name. A run-time error and the cartridge refusal take a copy of
// the subject in force where they are raised.

#include <string>
#include <string_view>

namespace marvoc {

enum class SubjectRole {
  kNone,
  kDirectoryAnswer,  // the answer to the directory question, handed to the directory change
  kListing,          // the pattern of the directory listing
  kFileAnswer,       // the answer to the file question, opened as the cartridge image
  kResourceFile,     // the opcode resource file
  kQuestion,         // a question waiting for its answer (the name is the question's text)
};

struct ErrorSubject {
  SubjectRole role = SubjectRole::kNone;
  std::string name;       // as the program was given it: "C:OPCODES.RES", an answer
  std::string full_name;  // as name resolution built it ("C:\OPCODES.RES"); empty if it did not
  // Why the operation failed, where its error number leaves it open: "too many open files";
  // empty when the number says it all.
  std::string cause;
};

// The subject for the statement in progress, until the scope ends; then the earlier one again.
class ErrorSubjectScope {
 public:
  ErrorSubjectScope(SubjectRole role, std::string_view name);
  ~ErrorSubjectScope();
  ErrorSubjectScope(const ErrorSubjectScope&) = delete;
  ErrorSubjectScope& operator=(const ErrorSubjectScope&) = delete;

 private:
  ErrorSubject previous_;
};

// Records the full name resolved for `name` when `name` is the current subject's.
void NoteResolvedName(std::string_view name, std::string_view full_name);

const ErrorSubject& CurrentErrorSubject();

}  // namespace marvoc
