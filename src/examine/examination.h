#pragma once
// The examination of one name: the one place where what a name gives is
// decided. It writes no text and does not end the process, so that every
// command that examines names (vorka for one, vorka-scan for many) gives the
// same answer for the same name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "examine/header_probe.h"
#include "failures/run_time_error.h"
#include "formats/confirmation.h"
#include "formats/exit_status.h"
#include "formats/member_test.h"
#include "formats/member_walk.h"
#include "formats/signature.h"
#include "system/file_system.h"

namespace vorka {

enum class OutcomeKind : std::uint8_t {
  Verdict,      // the file was read: verdict says what it is
  MissingFile,  // the name names no file, in a directory that exists
  Failure,      // a run-time failure was trapped: failure says which
};

// Which examination follows the read of the first 45 bytes: none (the
// signature tests alone decide), or the confirming examination too, which
// reads on as it needs (formats/confirm_archive.h).
enum class Examination : std::uint8_t { Signature, Confirming };

struct Outcome {
  OutcomeKind kind = OutcomeKind::Failure;
  ArchiveKind verdict = ArchiveKind::Unknown;
  // A failure: its error number and site, which decide what is reported,
  // and its cause, for reports that say more: the errno of a refused open,
  // read or current directory, or the name rule that refused the name and
  // the part it refused (a view into the name examined: rawTail of
  // examineName, path of examinePath, valid while that is).
  RunTimeError failure{};
  // A verdict of Examination::Confirming: what the confirming examination
  // found (Unknown otherwise).
  Confirmation confirmation{};
  // Of an examination that lists members: what the walk found (none where
  // no walk ran: no archive, or no verdict).
  std::optional<MemberWalk> members{};
  // Of an examination whose listing tests members (--test): the archive's
  // test, folded from its members' and its walk's (none where no walk ran).
  std::optional<ArchiveTest> test{};
};

// What takes the members of an archive while its file is open, during the
// confirming examination. The walk gives each member to it; when it could
// not hold them all (heldAll false after the walk), it is asked whether to
// walk them again, given the outcome so far, and the second walk's members
// go to it as they come. A listing that tests members has each member
// tested as the walk gives it, through bytes of the test's own (the walk's
// views stay as they were), and is given the member with its test; the
// outcome carries the archive's test (and so does sofar, of the first walk).
// A listing that stops testing during a walk (its outcome will not be
// used) is given the members after that untested.
class MemberListing : public MemberSink {
 public:
  virtual bool heldAll() const = 0;
  virtual bool walkAgain(const Outcome& sofar) = 0;
  virtual bool testsMembers() const { return false; }
  // The test of member of an archive of kind, its data read through bytes,
  // for a listing that tests members: each overrides it with testMember
  // (formats/member_test.h), so that a program that tests nothing links
  // none of the decoders. By default, unsupported.
  virtual MemberTest testOf(ArchiveKind kind, const Member& member, FileBytes& bytes) const {
    static_cast<void>(kind);
    static_cast<void>(member);
    static_cast<void>(bytes);
    return {TestAnswer::Unsupported, "no test"};
  }
  // A member the walk gave, with its test: by default listed as member.
  virtual void tested(const Member& given, const MemberTest& test) {
    static_cast<void>(test);
    member(given);
  }
};

// The exit status that outcome ends the program with.
ExitStatus exitStatusOf(const Outcome& outcome);

// The name that is opened, a part of the command tail it was chosen from,
// and how the open takes its backslashes.
struct NameToOpen {
  std::string_view name;
  bool backslashesAsSlashes = true;
};

// The name that is opened for the command tail rawTail: the first of these
// that names an existing file (or directory, or link): the tail exactly as
// given; the tail with its backslashes as slashes; and else the tail
// without its leading and trailing spaces, backslashes as slashes, which is
// opened whether it exists or not. So the file that was named is the one
// examined, whatever its name holds. Existence is asked only of candidates
// that differ from the last, so a plain name costs nothing.
// The name points into rawTail.
NameToOpen nameToOpen(FileSystem& files, std::string_view rawTail);

// The name check's first step, on the name as typed (its spaces at the ends
// removed): raises the error number of a name that designates a device by a
// device word, asking files for the serial port of COM1: and COM2:
// (unreadable settings: a refusal by NameRule::SerialSettings, its part the
// settings). It comes before any file is looked for, so that no file's name
// changes it.
void checkDeviceWord(FileSystem& files, std::string_view typed);

// The rest of the name check, on the name to open: raises the refusal
// (checkPathName's) of a name that fails it, asking files for the current
// directory when the name is relative (a refusal of that is raised with
// its errno).
void checkPath(FileSystem& files, std::string_view name);

// Examines the file that the command tail rawTail names (rawTail is not
// blank): the device words of the name as typed, the name to open, the rest
// of the name check, the open, the read of at most 45 bytes and the
// signature tests, then the confirming examination when examination asks
// for it. Any failure on the way is trapped and is the outcome. The file
// opened, if any, is left in file: the caller closes it, or leaves it to
// the end of the process.
// With listing, under Examination::Confirming, the members of the archive
// confirmed are walked into listing before the file is left.
Outcome examineName(FileSystem& files, std::string_view rawTail, OpenFile& file,
                    Examination examination = Examination::Signature,
                    MemberListing* listing = nullptr);

// Examines the file of path, a POSIX path taken exactly as it is: no
// device words, no name check, no spaces trimmed, a backslash an ordinary
// byte, the current directory never asked for. The open, the read of at
// most 45 bytes, the signature tests and the error numbers of the open and
// the read are examineName's own. A path that holds a NUL byte names no
// file the kernel can be asked for: error 64 (NameRule::NulByte, its part
// the whole path), with nothing opened. Any
// failure is trapped and is the outcome; the file opened, if any, is left
// in file, as examineName leaves it.
Outcome examinePath(FileSystem& files, std::string_view path, OpenFile& file,
                    Examination examination = Examination::Signature,
                    MemberListing* listing = nullptr);

}  // namespace vorka
