#pragma once
// The program's texts as the tests expect them in redirected output, written
// out from the messages' own words, and headers for test files.
#include <string>

namespace vorka::testing {

inline const std::string kExpectedBanner =
    "VoRkA Version .96\xE1"
    "eta .. Archive format checker .. Release Date: 05\xF8"
    "02\xF8"
    "1993";

// The usage panel: three lines of 77 bytes, each ending in CR LF.
inline const std::string kExpectedUsagePanel = "\xB3" + kExpectedBanner + "\xB3\r\n" +
                                               "\xB3"
                                               "Command Syntax Is:" +
                                               std::string(57, ' ') + "\xB3\r\n" +
                                               "\xB3"
                                               "VORKA <FileName>  " +
                                               std::string(57, ' ') + "\xB3\r\n";

// The error report for number.
inline std::string expectedReport(int number) {
  return "\a\aError!\r\nError Info: Error #  " + std::to_string(number) + " At Line:  0 \r\n";
}

// The fatal report's line for the failure with message text, raised at
// address ("SSSS:OOOO"), without the line ends around it.
inline std::string expectedFatalLine(const std::string& text, const std::string& address) {
  return text + " in line 0 of module VORKA    at address " + address;
}

// The fatal report as it is written: the line between two line ends.
inline std::string expectedFatalReport(const std::string& text, const std::string& address) {
  return "\r\n" + expectedFatalLine(text, address) + "\r\n";
}

// Line P1 and the start of line P2, printed for every file not of the ZIP
// family.
inline std::string expectedPreamble(const std::string& name) {
  return name + " Is Not A PKZIP'ed file!\r\nFile Format Is: ";
}

// A 45-byte header that starts with start and is filled with zero bytes.
inline std::string header(std::string start) {
  start.resize(45, '\0');
  return start;
}

}  // namespace vorka::testing
