#include "scan/name_record.h"

#include "identify/command_line.h"
#include "identify/examination.h"

namespace vorka {

ScanRecord recordOfName(FileSystem& files, OpenFile& file, std::string_view name) {
  if (isBlank(makeCommandText(name))) return usageRecord();
  const Outcome outcome = examineName(files, name, file);
  file.close();
  return recordOf(outcome);
}

}  // namespace vorka
