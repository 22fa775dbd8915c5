#pragma once
// The run-time error numbers the program can report, each with when it
// occurs, the message text that belongs to it (shown only by the fatal
// report; the error report prints the number) and its reason in plain words
// (vorka-scan's JSON records).
#include <cstdint>
#include <string_view>

namespace vorka {

enum class ErrorNumber : std::int16_t {
  IllegalFunctionCall = 5,   // a colour outside 0-31 asked of the writer
  OutOfMemory = 7,           // memory that cannot be had; an open refused for want of it
  OutOfStringSpace = 14,     // a read refused for want of memory
  DeviceTimeout = 24,        // never raised: kept for its text
  DeviceFault = 25,          // never raised: kept for its text
  OutOfPaper = 27,           // never raised: kept for its text
  BadFileMode = 54,          // a device word (KYBD:, SCRN:, CONS:, LPT1:-LPT3:, a present COM port)
  DeviceIoError = 57,        // the device reported an input/output error, or refused a read
  BadFileName = 64,          // a name the name check refuses, or a path over the length limit
  DeviceUnavailable = 68,    // PIPE:, a missing serial port, a device without its unit,
                             // a socket, no current directory
  PermissionDenied = 70,     // a lease, lock or use held by another program
  DiskNotReady = 71,         // no medium in the drive
  DiskMediaError = 72,       // the wrong kind of medium
  PathFileAccessError = 75,  // a directory, a file that may not be read, any other refusal
  PathNotFound = 76,         // a directory part that does not exist, or is no directory
};

// The number as it is printed.
constexpr std::int32_t numberOf(ErrorNumber number) { return static_cast<std::int32_t>(number); }

// Each number with its message text (the fatal report's, in the words of
// the PC) and its reason: what it means for a name here, in plain English
// words, as vorka-scan's JSON records say it.
struct ErrorMessageText {
  ErrorNumber number;
  std::string_view text;
  std::string_view reason;
};

inline constexpr ErrorMessageText kErrorMessageTexts[] = {
    {ErrorNumber::IllegalFunctionCall, "Illegal function call", "illegal function call"},
    {ErrorNumber::OutOfMemory, "Out of memory", "out of memory"},
    {ErrorNumber::OutOfStringSpace, "Out of string space", "out of memory for the read"},
    {ErrorNumber::DeviceTimeout, "Device timeout", "device timeout"},
    {ErrorNumber::DeviceFault, "Device fault", "device fault"},
    {ErrorNumber::OutOfPaper, "Out of paper", "out of paper"},
    {ErrorNumber::BadFileMode, "Bad file mode", "a device name, never opened"},
    {ErrorNumber::DeviceIoError, "Device I/O error", "input/output error"},
    {ErrorNumber::BadFileName, "Bad file name", "name refused by the file name rules"},
    {ErrorNumber::DeviceUnavailable, "Device unavailable",
     "device unavailable, or no current directory"},
    {ErrorNumber::PermissionDenied, "Permission denied",
     "locked or in use by another program, or a read-only file system"},
    {ErrorNumber::DiskNotReady, "Disk not ready", "no medium in the drive"},
    {ErrorNumber::DiskMediaError, "Disk-media error", "the wrong kind of medium"},
    {ErrorNumber::PathFileAccessError, "Path/File access error",
     "a directory, permission denied, or another refusal"},
    {ErrorNumber::PathNotFound, "Path not found",
     "a directory on the path not found, or links that loop"},
};

// The message text of number; empty for a value outside the table.
constexpr std::string_view errorMessageText(ErrorNumber number) {
  for (const ErrorMessageText& entry : kErrorMessageTexts) {
    if (entry.number == number) return entry.text;
  }
  return {};
}

// The reason of number; empty for a value outside the table.
constexpr std::string_view errorReason(ErrorNumber number) {
  for (const ErrorMessageText& entry : kErrorMessageTexts) {
    if (entry.number == number) return entry.reason;
  }
  return {};
}

}  // namespace vorka
