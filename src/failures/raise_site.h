#pragma once
// Every place that raises a run-time failure, with a fixed code printed as
// "SSSS:OOOO" by the fatal report, so that the same failure always prints
// the same address. The high half names the subsystem (1 the
// identification, 2 the console), the low half the place.
#include <cstdint>

namespace vorka {

enum class RaiseSite : std::uint32_t {
  NameCheck = 0x0001'0010,         // the name check refused the name
  CurrentDirectory = 0x0001'0020,  // the current directory cannot be had
  Open = 0x0001'0030,              // the open of the file was refused
  Read = 0x0001'0040,              // a read of the file was refused
  MemoryExhausted = 0x0001'0050,   // memory could not be had, anywhere
  SetColour = 0x0002'0010,         // the writer was asked for a colour it has not
};

// The segment and offset halves that the fatal report prints.
constexpr unsigned segmentOf(RaiseSite site) {
  return (static_cast<std::uint32_t>(site) >> 16) & 0xFFFFu;
}
constexpr unsigned offsetOf(RaiseSite site) { return static_cast<std::uint32_t>(site) & 0xFFFFu; }

}  // namespace vorka
