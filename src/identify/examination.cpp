/*
 * Turns a raw command tail into an Outcome, and an Outcome into an exit status. examineName
 * chooses the name, checks it, opens it and reads its header in that order; a step that fails
 * raises an error, which trapFailure hands back as a value to be stored in the Outcome.
 */
#include "identify/examination.h"

#include <algorithm>

#include "identify/command_line.h"
#include "identify/error_trap.h"
#include "identify/kernel_errors.h"
#include "identify/name_check.h"
#include "identify/program_messages.h"

namespace vorka {

ExitStatus exitStatusOf(const Outcome& outcome) {
  switch (outcome.kind) {
    case OutcomeKind::Verdict:
      return verdictOf(outcome.verdict).exitStatus;
    case OutcomeKind::MissingFile:
      return ExitStatus::MissingFile;
    case OutcomeKind::Failure:
      break;
  }
  return ExitStatus::Trapped;
}

std::string nameToOpen(FileSystem& files, std::string_view rawTail) {
  const std::string_view trimmed = trimmedName(rawTail);
  if (trimmed.size() == rawTail.size()) return std::string(trimmed);
  // A name with spaces at either end: the file of that exact name, when
  // there is one, is the file that was named.
  std::string exact(rawTail);
  std::replace(exact.begin(), exact.end(), '\\', '/');
  // The lookup uses forward slashes, but the tail is returned with its backslashes unchanged.
  // Without such an entry, " a.zip" gives "a.zip".
  if (files.entryExists(exact.c_str())) return std::string(rawTail);
  return std::string(trimmed);
}

void checkName(FileSystem& files, std::string_view name) {
  const DeviceName device = deviceNameOf(name);
  // Device names are refused first, so their error number comes before any failure to get the
  // current directory.
  if (device.word != DeviceWord::None) {
    raiseError(deviceErrorNumber(device, [&](int port) { return files.serialPort(port); }),
               RaiseSite::NameCheck);
  }
  std::string currentDirectory;
  // An absolute name leaves currentDirectory empty, so it can pass even when the current directory
  // cannot be had.
  if (isRelativeName(name)) {
    const int error = files.currentDirectory(currentDirectory);
    if (error != 0) raiseError(currentDirectoryErrorNumber(error), RaiseSite::CurrentDirectory);
  }
  if (const std::optional<ErrorNumber> refused = checkPathName(currentDirectory, name)) {
    raiseError(*refused, RaiseSite::NameCheck);
  }
}

Outcome examineName(FileSystem& files, std::string_view rawTail, OpenFile& file) {
  Outcome outcome;
  const std::optional<RunTimeError> failure = trapFailure([&] {
    const std::string name = nameToOpen(files, rawTail);
    checkName(files, name);
    if (!openNamedFile(files, name, file)) {
      outcome.kind = OutcomeKind::MissingFile;
      return;
    }
    const HeaderProbe probe = readHeaderProbe(files, file);
    outcome.kind = OutcomeKind::Verdict;
    outcome.verdict = identifyFormat(probe.view());
  });
  // A failure replaces whatever kind the steps had set.
  if (failure) {
    outcome.kind = OutcomeKind::Failure;
    outcome.failure = *failure;
  }
  return outcome;
}

}  // namespace vorka
