#pragma once
// The exit statuses: the program's answer to a calling script.
#include <cstdint>

namespace vorka {

enum class ExitStatus : std::uint8_t {
  ZipNewer = 0,      // a ZIP archive whose fifth byte is 20 or more
  UsagePanel = 0,    // no name given: the usage panel, nothing examined
  ZipOlder = 1,      // a ZIP archive of the older kind
  Lzh = 10,          // an LZH archive
  Arj = 11,          // an ARJ archive
  Pka = 12,          // an ARC archive of the PKWARE kind
  Arc6 = 13,         // an ARC archive of the version 6.0 kind
  Arc = 14,          // an ARC archive whose first member is not crunched (confirmed only)
  Other = 15,        // another archive or compressed file (confirmed only)
  Unknown = 98,      // none of the known signatures
  MissingFile = 99,  // the name names no existing file
  Trapped = 255,     // a run-time failure was trapped
};

constexpr int valueOf(ExitStatus status) { return static_cast<int>(status); }

}  // namespace vorka
