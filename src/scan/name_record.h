#pragma once
// The record of one name: the one place where vorka-scan asks for vorka's
// answer.
#include <optional>
#include <string_view>

#include "examine/header_probe.h"
#include "scan/current_directory_cache.h"
#include "scan/scan_record.h"

namespace vorka {

// Where a name came from.
enum class NameSource : std::uint8_t {
  Given,  // an argument, or a name of a list
  Walk,   // an entry that the walk of -r found as a regular file
};

// What vorka says of name, as a record: the usage record for a blank name,
// else the outcome of examineName. file (opened and closed through files)
// is closed again before this returns, so no file stays open from one name
// to the next. A walk entry is opened without following a symbolic link at
// its last part: one replaced by a link since its directory was listed
// gets no record (none), as a link in the walk does. When a relative name
// is not found and the current directory has changed since files asked
// for it (it was removed), the name is examined again, so that the record
// is what vorka gives from that directory now.
std::optional<ScanRecord> recordOfName(CurrentDirectoryCache& files, OpenFile& file,
                                       std::string_view name, NameSource source);

}  // namespace vorka
