#include "scan/output/record_reason.h"

#include "failures/error_number.h"
#include "failures/kernel_errors.h"
#include "scan/output/json_text.h"

namespace vorka {
namespace {

// Appends " ('c')" for a printable refused byte, " (0xNN)" for another.
void appendRefusedCharacter(std::string& into, unsigned char character) {
  if (character >= 0x20 && character < 0x7F) {
    into += " ('";
    into += static_cast<char>(character);
    into += "')";
    return;
  }
  static constexpr char kDigits[] = "0123456789ABCDEF";
  into += " (0x";
  into += kDigits[character >> 4];
  into += kDigits[character & 0xF];
  into += ')';
}

}  // namespace

std::string recordReason(const ScanRecord& record) {
  std::string reason;
  if (record.error == 0) return reason;
  if (record.refusedBy != NameRule::None) {
    reason = factsOf(record.refusedBy).words;
    if (record.refusedBy == NameRule::PathTooLong) {
      reason += " (";
      reason += std::to_string(record.pathLength);
      reason += " bytes from the top directory)";
      return reason;
    }
    if (record.refusedCharacter != 0) appendRefusedCharacter(reason, record.refusedCharacter);
    reason += ": ";
    appendJsonString(reason, record.refusedPart);
    return reason;
  }
  if (record.systemError != 0) {
    if (record.site == RaiseSite::CurrentDirectory) reason = "no current directory: ";
    appendSystemErrorWords(reason, record.systemError);
    if (record.walkable) reason += "; use -r to walk it";
    return reason;
  }
  reason = errorReason(static_cast<ErrorNumber>(record.error));
  return reason;
}

}  // namespace vorka
