#pragma once
// The name check that a file name passes before it is opened. Pure: the
// facts it needs from the system (the current directory, the serial ports)
// are asked by the caller and passed in.
#include <cstddef>
#include <optional>
#include <string_view>

#include "failures/error_number.h"
#include "failures/name_refusal.h"
#include "rules/serial_settings.h"
#include "system/file_system.h"

namespace vorka {

enum class DeviceWord : std::uint8_t { None, Pipe, SerialPort, Other };

// A name of the form WORD:..., where WORD is one of KYBD, SCRN, CONS, COM1,
// COM2, LPT1, LPT2, LPT3 and PIPE (letters in any case).
struct DeviceName {
  DeviceWord word = DeviceWord::None;
  int serialPort = 0;         // 0 for COM1, 1 for COM2
  std::string_view settings;  // what follows the colon
};

// Whether name designates a device by a device word, and which.
DeviceName deviceNameOf(std::string_view name);

// The error number of a name that designates a device. For COM1: and COM2:,
// unreadable settings give 64; otherwise port() is asked whether the port is
// there: 68 when it is not, else 54. PIPE: gives 68; every other word 54.
template <typename AskPort>
ErrorNumber deviceErrorNumber(const DeviceName& device, AskPort port) {
  switch (device.word) {
    case DeviceWord::Pipe:
      return ErrorNumber::DeviceUnavailable;
    case DeviceWord::SerialPort: {
      if (!isValidSerialSettings(device.settings)) return ErrorNumber::BadFileName;
      const SerialPortAnswer answer = port(device.serialPort);
      return answer.deviceExists && answer.hasUart ? ErrorNumber::BadFileMode
                                                   : ErrorNumber::DeviceUnavailable;
    }
    case DeviceWord::Other:
    case DeviceWord::None:
      break;
  }
  return ErrorNumber::BadFileMode;
}

// Whether name is relative: it does not begin with a slash or backslash.
bool isRelativeName(std::string_view name);

// Checks a path name that is not a device name; currentDirectory is the
// directory a relative name starts from (ignored for an absolute one), whose
// own parts are taken as they are. Slashes and backslashes both separate
// parts. A part fails with 64 when it holds a byte below 0x20 or one of
// " + , : ; < = > [ ] |, begins with a dot without being . or .., holds a
// second dot, is .. at the top directory, or is the last part and holds * or
// ?. The path built from the parts (. dropped, .. dropping the part before
// it, "/" before each part) may hold at most 4095 bytes, else 64.
// Returns none when the name passes, else the refusal (always 64): the
// first part from the left that fails (in it, a refused byte before a
// leading dot, that before a second dot, that before a wildcard), else the
// first .. above the top, else the length. Its part is a view into name.
std::optional<NameRefusal> checkPathName(std::string_view currentDirectory, std::string_view name);

// The longest path that the check lets through.
inline constexpr std::size_t kLongestPath = 4095;

}  // namespace vorka
