#pragma once
// Opening the named file and reading its first bytes, through the system
// seam. Every failure is raised with its error number.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/run_time_error.h"
#include "console/system.h"
#include "identify/signature.h"

namespace vorka {

class ProgramEnd;

inline constexpr RaiseSite kSiteNameCheck = 0x0001'0010;
inline constexpr RaiseSite kSiteCurrentDirectory = 0x0001'0020;
inline constexpr RaiseSite kSiteOpen = 0x0001'0030;
inline constexpr RaiseSite kSiteRead = 0x0001'0040;

struct HeaderProbe {
  std::array<std::uint8_t, kHeaderProbeSize> bytes{};
  std::size_t size = 0;  // fewer than 45 for a short file
  std::span<const std::uint8_t> view() const { return {bytes.data(), size}; }
};

struct OpenFile {
  int handle = -1;
};

// Runs the name check on typedName (the name as typed) and raises the error
// number of a name that fails it.
void checkName(System& system, std::string_view typedName);

// Checks typedName and opens it for reading, slashes and backslashes both
// separating its parts. Returns false when it names no file in a directory
// that exists; raises every other failure. An opened file is handed to end.
bool openNamedFile(System& system, std::string_view typedName, ProgramEnd& end, OpenFile& file);

// Reads the first 45 bytes of file, or all it has when it is shorter,
// asking for no more than 45 in all. Raises a refused read (a directory is
// refused).
HeaderProbe readHeaderProbe(System& system, const OpenFile& file);

}  // namespace vorka
