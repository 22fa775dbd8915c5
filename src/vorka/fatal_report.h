#pragma once
// The fatal path's report of a failure: "<text> in line 0 of module VORKA
// at address SSSS:OOOO" between line ends. It is made into a buffer of a
// fixed size, without memory and without any pointer stored in memory, so
// that the fatal path can write it when there is no memory, and the entry
// can have it made at compile time, before the binary relocates itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "failures/raise_site.h"
#include "vorka/program_messages.h"

namespace vorka {

// The program's statements carry no line numbers.
inline constexpr std::int32_t kErrorLine = 0;

// A report and its size; the rest of the buffer unused. A report longer
// than the buffer is cut to it.
struct FatalReport {
  std::array<char, 127> bytes{};
  std::size_t size = 0;
  constexpr std::string_view text() const { return {bytes.data(), size}; }
};

// The report of a failure whose message is text, raised at site.
constexpr FatalReport fatalReportOf(std::string_view text, RaiseSite site) {
  FatalReport report;
  const auto put = [&](std::string_view part) {
    for (const char c : part) {
      if (report.size < report.bytes.size()) report.bytes[report.size++] = c;
    }
  };
  const auto putDecimal = [&](std::uint32_t value) {
    char digits[10];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0)
      put({&digits[--count], 1});
  };
  const auto putHex = [&](unsigned value) {
    for (int shift = 12; shift >= 0; shift -= 4)
      put({&"0123456789ABCDEF"[(value >> shift) & 0xF], 1});
  };
  put("\r\n");
  put(text);
  put(" in line ");
  putDecimal(static_cast<std::uint32_t>(kErrorLine));
  put(" of module ");
  put(kModuleName);
  put(" at address ");
  putHex(segmentOf(site));
  put(":");
  putHex(offsetOf(site));
  put("\r\n");
  return report;
}

}  // namespace vorka
