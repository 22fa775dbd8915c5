#include "formats/confirm_archive.h"

#include "formats/arc.h"
#include "formats/arj.h"
#include "formats/confirm_other_format.h"
#include "formats/lzh.h"
#include "formats/stub_search.h"
#include "formats/zip.h"

namespace vorka {

Confirmation confirmArchive(FileBytes& bytes) {
  if (auto found = confirmZipAtStart(bytes)) return *found;
  if (auto found = confirmArjAt(bytes, 0)) return *found;
  if (auto found = confirmLzhAt(bytes, 0)) return *found;
  if (auto found = confirmArcAtStart(bytes)) return *found;
  if (auto found = confirmZipByEnd(bytes)) return *found;
  if (auto found = findArchiveBehindStub(bytes)) return *found;
  return confirmOtherFormat(bytes);
}

}  // namespace vorka
