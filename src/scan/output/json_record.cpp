#include "scan/output/json_record.h"

#include <optional>

#include "scan/output/extension_kind.h"
#include "scan/output/json_text.h"
#include "scan/output/record_reason.h"
#include "text/printable.h"

namespace vorka {
namespace {

// Appends text as a JSON string, or null when it is empty.
void appendJsonStringOrNull(std::string& into, std::string_view text) {
  if (text.empty()) {
    into += "null";
  } else {
    appendJsonString(into, text);
  }
}

}  // namespace

void appendJsonRecord(std::string& into, const ScanRecord& record, std::string_view name) {
  into += "{\"name\":";
  appendJsonString(into, name);
  if (!isValidUtf8(name)) {
    into += ",\"name_base64\":\"";
    appendBase64(into, name);
    into += '"';
  }
  into += ",\"status\":";
  into += std::to_string(record.status);
  into += ",\"format\":\"";
  appendFormatWord(into, record);
  into += '"';
  if (record.confirming) {
    into += ",\"offset\":";
    into += record.basis.empty() ? "null" : std::to_string(record.offset);
    into += ",\"basis\":";
    appendJsonStringOrNull(into, record.basis);
    into += ",\"family\":";
    const std::optional<ArchiveKind> kind = archiveKindOf(record);
    appendJsonStringOrNull(into, kind ? classWord(factsOf(*kind).kindClass) : std::string_view{});
  }
  if (record.error == 0) {
    into += ",\"error\":null,\"reason\":null";
  } else {
    into += ",\"error\":";
    into += std::to_string(record.error);
    into += ",\"reason\":";
    appendJsonString(into, recordReason(record));
  }
  into += ",\"extension\":";
  appendJsonStringOrNull(into, agreementWord(extensionAgreement(name, archiveKindOf(record))));
  if (record.listsMembers) {
    into += ",\"members\":";
    into += record.walked ? std::to_string(record.members) : "null";
    into += ",\"damage\":";
    appendJsonStringOrNull(into, record.damage);
    into += ",\"part\":";
    into += record.part ? "true" : "false";
  }
  if (record.tests) {
    into += ",\"test\":";
    if (record.test) {
      into += '"';
      into += testWord(*record.test);
      into += '"';
    } else {
      into += "null";
    }
    if (!record.listsMembers) {
      into += ",\"damage\":";
      appendJsonStringOrNull(into, record.damage);
    }
    into += ",\"untested\":";
    appendJsonStringOrNull(into, record.untested);
  }
  into += "}\n";
}

}  // namespace vorka
