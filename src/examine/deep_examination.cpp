#include "examine/deep_examination.h"

#include "examine/arc_headers.h"
#include "examine/arj_headers.h"
#include "examine/lzh_headers.h"
#include "examine/stub_search.h"
#include "examine/zip_headers.h"

namespace vorka {

Confirmation confirmArchive(FileBytes& bytes) {
  if (auto found = confirmZipAtStart(bytes)) return *found;
  if (auto found = confirmArjAt(bytes, 0)) return *found;
  if (auto found = confirmLzhAt(bytes, 0)) return *found;
  if (auto found = confirmArcAtStart(bytes)) return *found;
  if (auto found = confirmZipByEnd(bytes)) return *found;
  if (auto found = findArchiveBehindStub(bytes)) return *found;
  return {};
}

}  // namespace vorka
