#include "runtime/error_subject.h"

#include <utility>

namespace marvoc {
namespace {

// One program, one thread: one subject.
ErrorSubject g_subject;

}  // namespace

ErrorSubjectScope::ErrorSubjectScope(SubjectRole role, std::string_view name)
    : previous_(std::move(g_subject)) {
  g_subject = ErrorSubject{role, std::string(name), {}, {}};
}

ErrorSubjectScope::~ErrorSubjectScope() { g_subject = std::move(previous_); }

void NoteResolvedName(std::string_view name, std::string_view full_name) {
  if (g_subject.role != SubjectRole::kNone && g_subject.name == name) {
    g_subject.full_name = full_name;
  }
}

const ErrorSubject& CurrentErrorSubject() { return g_subject; }

}  // namespace marvoc
