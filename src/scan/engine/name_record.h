#pragma once
// The record of one name: the one place where vorka-scan asks for vorka's
// answer.
#include <optional>
#include <string_view>

#include "examine/header_probe.h"
#include "scan/engine/member_lines.h"
#include "scan/engine/scan_files.h"
#include "scan/record/name_source.h"
#include "scan/record/scan_record.h"

namespace vorka {

// Whether name from source names nothing to examine, so that its record
// is the usage record: a blank name (empty, or spaces only) by vorka's
// rules, the empty name only as a POSIX path (spaces are a path's bytes).
bool namesNothing(std::string_view name, NameSource source);

// What vorka says of name, as a record: the usage record for a name that
// names nothing, else the outcome of examineName (by vorka's rules) or of
// examinePath (as a POSIX path). file (opened and closed through files)
// is closed again before this returns, so no file stays open from one name
// to the next. A walk entry is opened without following a symbolic link at
// its last part, and read without waiting: one replaced by a link, a FIFO
// or a device since its directory was listed gets no record (none), as
// those do in the walk. A given name's stream is waited for or parked by
// the rule of files; a parked or deferred one gets no record here
// (files.takeParked() has a parked stream), and resume, a stream of this name parked before, is
// taken up where it was left; a walk entry is opened beneath root, its walk's directory
// (files.beginName). When a relative name read by vorka's rules is not found and the current
// directory has changed since files asked for it (it was removed), the name is examined again, so
// that the record is what vorka gives from that directory now; a POSIX path never has the current
// directory asked for.
// Under Examination::Confirming the record is the confirming
// examination's; a stream read on past its first 45 bytes is the run's own
// thread's to read (ScanFiles parks it on a worker).
std::optional<ScanRecord> recordOfName(ScanFiles& files, OpenFile& file, std::string_view name,
                                       NameSource source, ParkedStream* resume = nullptr,
                                       const WalkRoot* root = nullptr,
                                       Examination examination = Examination::Signature,
                                       MemberLines* lines = nullptr);

}  // namespace vorka
