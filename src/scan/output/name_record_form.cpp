#include "scan/output/name_record_form.h"

namespace vorka {

void appendNameRecord(std::string& into, std::string_view name, RecordEnd end) {
  appendEndedName(into, name, end);
}

}  // namespace vorka
