// What an examination's failure carries beside its error number: the errno
// of the system's refusal it came from, or the name rule that refused the
// name and the part, a view into the name as it was given; and the words
// of an errno.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "examine/examination.h"
#include "failures/kernel_errors.h"
#include "failures/name_refusal.h"
#include "support/expected_text.h"
#include "support/fake_system.h"

namespace vorka {
namespace {

using testing::FakeFile;
using testing::FakeSystem;
using testing::header;

TEST(FailureCause, TheOutcomeCarriesTheErrnoOrTheRule) {
  const struct {
    const char* name;
    std::string given;
    bool asPath;  // examinePath instead of examineName
    FakeFile file;
    int cwdError;
    ErrorNumber number;
    RaiseSite site;
    int systemError;
    NameRule rule;
    std::string part;
  } rows[] = {
      {"an open refused", "f", false,
       [] {
         FakeFile f;
         f.openError = EACCES;
         return f;
       }(),
       0, ErrorNumber::PathFileAccessError, RaiseSite::Open, EACCES, NameRule::None, ""},
      {"an open without a unit", "f", false,
       [] {
         FakeFile f;
         f.openError = ENXIO;
         return f;
       }(),
       0, ErrorNumber::DeviceUnavailable, RaiseSite::Open, ENXIO, NameRule::None, ""},
      {"a missing directory part", "nodir/f", false, FakeFile{}, 0, ErrorNumber::PathNotFound,
       RaiseSite::Open, ENOENT, NameRule::None, ""},
      {"a read refused", "f", false,
       [] {
         FakeFile f;
         f.readError = EIO;
         return f;
       }(),
       0, ErrorNumber::DeviceIoError, RaiseSite::Read, EIO, NameRule::None, ""},
      {"a read refused, as a path", "f", true,
       [] {
         FakeFile f;
         f.readError = EISDIR;
         return f;
       }(),
       0, ErrorNumber::PathFileAccessError, RaiseSite::Read, EISDIR, NameRule::None, ""},
      {"no current directory", "f", false, FakeFile{}, ENOENT, ErrorNumber::DeviceUnavailable,
       RaiseSite::CurrentDirectory, ENOENT, NameRule::None, ""},
      {"a device word: neither", "PIPE:", false, FakeFile{}, 0, ErrorNumber::DeviceUnavailable,
       RaiseSite::NameCheck, 0, NameRule::None, ""},
      {"a refused name, its spaces trimmed", "  x/a,b.zip  ", false, FakeFile{}, 0,
       ErrorNumber::BadFileName, RaiseSite::NameCheck, 0, NameRule::RefusedCharacter, "a,b.zip"},
      {"serial settings", " com2:fast", false, FakeFile{}, 0, ErrorNumber::BadFileName,
       RaiseSite::NameCheck, 0, NameRule::SerialSettings, "fast"},
      {"a NUL byte in a path", std::string("a\0b", 3), true, FakeFile{}, 0,
       ErrorNumber::BadFileName, RaiseSite::NameCheck, 0, NameRule::NulByte,
       std::string("a\0b", 3)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    system.files["f"] = row.file;
    system.files["f"].bytes = header("PK\x03\x04\x14");
    system.cwdError = row.cwdError;
    OpenFile file(system);
    const Outcome outcome =
        row.asPath ? examinePath(system, row.given, file) : examineName(system, row.given, file);
    file.close();
    ASSERT_EQ(outcome.kind, OutcomeKind::Failure);
    EXPECT_EQ(outcome.failure.errorNumber, row.number);
    EXPECT_EQ(outcome.failure.site, row.site);
    EXPECT_EQ(outcome.failure.systemError, row.systemError);
    EXPECT_EQ(outcome.failure.refusal.rule, row.rule);
    EXPECT_EQ(std::string(outcome.failure.refusal.part), row.part);
    if (!row.part.empty()) {
      // A view into the name as it was given, not into a copy of it.
      EXPECT_GE(outcome.failure.refusal.part.data(), row.given.data());
      EXPECT_LE(outcome.failure.refusal.part.data() + outcome.failure.refusal.part.size(),
                row.given.data() + row.given.size());
    }
  }
}

TEST(FailureCause, TheSystemsWordsAndTheErrnoName) {
  const struct {
    int error;
    const char* words;
  } rows[] = {
      {EACCES, "Permission denied (EACCES)"},
      {EISDIR, "Is a directory (EISDIR)"},
      {ENXIO, "No such device or address (ENXIO)"},
      {ELOOP, "Too many levels of symbolic links (ELOOP)"},
      {EWOULDBLOCK, "Resource temporarily unavailable (EAGAIN)"},
      {ENOSPC, "No space left on device (ENOSPC)"},
      {4242, "Unknown error 4242 (errno 4242)"},
  };
  for (const auto& row : rows) {
    std::string words;
    appendSystemErrorWords(words, row.error);
    EXPECT_EQ(words, row.words) << row.error;
  }
}

}  // namespace
}  // namespace vorka
