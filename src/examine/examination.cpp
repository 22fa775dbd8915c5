#include "examine/examination.h"

#include <algorithm>
#include <utility>

#include "examine/open_file_bytes.h"
#include "failures/kernel_errors.h"
#include "failures/trap_failure.h"
#include "formats/damaged_start.h"
#include "rules/command_line.h"
#include "rules/name_check.h"

namespace vorka {

ExitStatus exitStatusOf(const Outcome& outcome) {
  switch (outcome.kind) {
    case OutcomeKind::Verdict:
      return factsOf(outcome.verdict).status;
    case OutcomeKind::MissingFile:
      return ExitStatus::MissingFile;
    case OutcomeKind::Failure:
      break;
  }
  return ExitStatus::Trapped;
}

NameToOpen nameToOpen(FileSystem& files, std::string_view rawTail) {
  const std::string_view trimmed = trimmedName(rawTail);
  const bool hasBackslash = rawTail.find('\\') != std::string_view::npos;
  const bool hasEndSpaces = trimmed.size() != rawTail.size();
  // A name with a backslash or with spaces at either end: the file of that
  // exact name, when there is one, is the file that was named.
  if (hasBackslash || hasEndSpaces) {
    const std::string exact(rawTail);
    if (files.entryExists(exact.c_str())) return {rawTail, false};
  }
  if (hasBackslash && hasEndSpaces) {
    std::string withSlashes(rawTail);
    std::replace(withSlashes.begin(), withSlashes.end(), '\\', '/');
    if (files.entryExists(withSlashes.c_str())) return {rawTail, true};
  }
  return {trimmed, true};
}

void checkDeviceWord(FileSystem& files, std::string_view typed) {
  const DeviceName device = deviceNameOf(typed);
  if (device.word == DeviceWord::None) return;
  const ErrorNumber number =
      deviceErrorNumber(device, [&](int port) { return files.serialPort(port); });
  if (number == ErrorNumber::BadFileName) {
    raiseNameRefusal({NameRule::SerialSettings, 0, device.settings});
  }
  raiseError(number, RaiseSite::NameCheck);
}

void checkPath(FileSystem& files, std::string_view name) {
  std::string currentDirectory;
  if (isRelativeName(name)) {
    const int error = files.currentDirectory(currentDirectory);
    if (error != 0) {
      raiseSystemError(currentDirectoryErrorNumber(error), RaiseSite::CurrentDirectory, error);
    }
  }
  if (const std::optional<NameRefusal> refused = checkPathName(currentDirectory, name)) {
    raiseNameRefusal(*refused);
  }
}

namespace {

// Where a stream's bytes held end, as damage.
std::string pastTheStream() {
  return "past the first " + std::to_string(kMostStreamBytes) + " bytes of a stream";
}

// The walk's sink of a listing that tests members: each member is tested
// through bytes of the test's own before the listing is given it, and the
// archive's test folded as they come. A member of a stream cut short whose
// data pass the bytes held is untested (the rest was never read); a
// member whose size would take the sizes decoded past kMostTestedBytes is
// not decoded.
class MemberTester final : public MemberSink {
 public:
  MemberTester(MemberListing& listing, ArchiveKind kind, FileBytes& bytes, bool cut)
      : listing_(listing), kind_(kind), bytes_(bytes), cut_(cut) {}
  void member(const Member& member) override {
    if (!listing_.testsMembers()) {
      listing_.member(member);
      return;
    }
    MemberTest test;
    if (cut_ && member.dataAt + member.packed > bytes_.size()) {
      test = {TestAnswer::Unsupported, pastTheStream()};
    } else if (member.size > kMostTestedBytes - declared_) {
      test = {TestAnswer::Unsupported, "past the 64 GiB a file's members are tested for"};
    } else {
      declared_ += member.size;
      test = listing_.testOf(kind_, member, bytes_);
    }
    test_.add(member, test);
    listing_.tested(member, test);
  }
  ArchiveTest& test() { return test_; }

 private:
  MemberListing& listing_;
  ArchiveKind kind_;
  FileBytes& bytes_;
  bool cut_;
  std::uint64_t declared_ = 0;  // the sizes of the members decoded so far
  ArchiveTest test_;
};

// The steps every examination ends with, in the trap: the open of name,
// the read of at most 45 bytes and the signature tests, and the confirming
// examination when asked for, into outcome.
void openAndIdentify(FileSystem& files, NameToOpen name, OpenFile& file, Outcome& outcome,
                     Examination examination, MemberListing* listing) {
  if (!openNamedFile(files, name.name, name.backslashesAsSlashes, file)) {
    outcome.kind = OutcomeKind::MissingFile;
    return;
  }
  const HeaderProbe probe = readHeaderProbe(files, file);
  outcome.kind = OutcomeKind::Verdict;
  outcome.verdict = identifyFormat(probe.view());
  if (examination == Examination::Confirming) {
    if (listing == nullptr) {
      outcome.confirmation = confirmOpenFile(files, file, probe);
      return;
    }
    // The members are walked over the bytes the confirmation read, while
    // the file is open: a stream's bytes are those it held.
    outcome.confirmation = confirmOpenFile(
        files, file, probe,
        [&](FileBytes& bytes, FileBytes& testBytes, const Confirmation& confirmed, bool cut) {
          outcome.confirmation = confirmed;
          // Only vorka's own archives have members walked: a file of no
          // archive, or of another format (7z, gzip), has no walk at all.
          if (factsOf(confirmed.kind).family == Family::None) return;
          const auto walked = [&] {
            std::optional<MemberTester> tester;
            // A file that holds none of the archives whose members are
            // walked (no archive, or another format such as 7z or gzip) has
            // no test: its empty walk would otherwise fold to intact.
            if (listing->testsMembers() && factsOf(confirmed.kind).family != Family::None) {
              tester.emplace(*listing, confirmed.kind, testBytes, cut);
            }
            MemberSink& sink = tester ? static_cast<MemberSink&>(*tester) : *listing;
            MemberWalk walk = walkMembers(confirmed.kind, bytes, confirmed.offset, sink);
            // A stream's walk that stops past the bytes held was cut off
            // there: the rest of the stream was never read.
            if (cut && !walk.damage.empty()) {
              walk.damage = "member " + std::to_string(walk.members) + ": " + pastTheStream();
            }
            if (tester) {
              // A stream read only so far is untested past it, not damaged.
              if (cut && !walk.damage.empty()) {
                tester->test().cutShort(walk.damage);
              } else {
                tester->test().walked(walk);
              }
              outcome.test = std::move(tester->test());
            }
            return walk;
          };
          MemberWalk walk = walked();
          if (!listing->heldAll()) {
            outcome.members = walk;
            if (listing->walkAgain(outcome)) walk = walked();
          }
          outcome.members = std::move(walk);
        });
    // A file that starts as one of vorka's own archives but does not
    // confirm as any is that archive, damaged (cut short, most often): the
    // test calls it so, as the archiver's tester would.
    if (listing->testsMembers() && outcome.confirmation.kind == ArchiveKind::Unknown) {
      const ArchiveKind started = damagedStartKind(probe.view());
      if (started != ArchiveKind::Unknown) {
        MemberWalk broken;
        broken.damage = "starts as " + std::string(factsOf(factsOf(started).family).word) +
                        ", its headers not confirmed";
        outcome.test.emplace();
        outcome.test->walked(broken);
      }
    }
  }
}

// Runs steps in the trap: a failure raised in them is the outcome.
template <typename Steps>
Outcome trappedOutcome(const Steps& steps) {
  Outcome outcome;
  const std::optional<RunTimeError> failure = trapFailure([&] { steps(outcome); });
  if (failure) {
    outcome.kind = OutcomeKind::Failure;
    outcome.failure = *failure;
  }
  return outcome;
}

}  // namespace

Outcome examineName(FileSystem& files, std::string_view rawTail, OpenFile& file,
                    Examination examination, MemberListing* listing) {
  return trappedOutcome([&](Outcome& outcome) {
    checkDeviceWord(files, trimmedName(rawTail));
    const NameToOpen name = nameToOpen(files, rawTail);
    checkPath(files, name.name);
    openAndIdentify(files, name, file, outcome, examination, listing);
  });
}

Outcome examinePath(FileSystem& files, std::string_view path, OpenFile& file,
                    Examination examination, MemberListing* listing) {
  return trappedOutcome([&](Outcome& outcome) {
    if (path.find('\0') != std::string_view::npos) {
      raiseNameRefusal({NameRule::NulByte, 0, path});
    }
    openAndIdentify(files, NameToOpen{path, false}, file, outcome, examination, listing);
  });
}

}  // namespace vorka
