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
  // Another format's whole header at the start makes the file that format:
  // an archive found from the end or behind the start is one of its
  // members (a ZIP in a CD image or a cabinet), not the file's.
  if (const Confirmation other = confirmOtherFormat(bytes); other.kind != ArchiveKind::Unknown) {
    return other;
  }
  if (auto found = confirmZipByEnd(bytes)) return *found;
  if (auto found = findArchiveBehindStub(bytes)) return *found;
  return {};
}

}  // namespace vorka
