#include "scan/output/count_form.h"

namespace vorka {

void appendCounts(std::string& into, const RecordTally& tally, bool json) {
  if (json) {
    tally.appendJson(into);
  } else {
    tally.appendLines(into);
  }
}

}  // namespace vorka
