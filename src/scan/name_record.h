#pragma once
// The record of one name: the one place where vorka-scan asks for vorka's
// answer.
#include <string_view>

#include "identify/header_probe.h"
#include "scan/scan_record.h"
#include "system/file_system.h"

namespace vorka {

// What vorka says of name, as a record: the usage record for a blank name,
// else the outcome of examineName. file is closed again before this
// returns, so no file stays open from one name to the next.
ScanRecord recordOfName(FileSystem& files, OpenFile& file, std::string_view name);

}  // namespace vorka
