/*
 * Appends each name to one shared buffer and records where it lies, so sorting moves only the
 * small entries and the offsets stay good.
 */
#include "system/directory_listing.h"

#include <algorithm>
#include <limits>

namespace vorka {

bool DirectoryListing::add(std::string_view name, EntryKind kind) {
  // Checked before anything changes; the bounds also keep the narrowing casts below from losing
  // bits.
  if (name.size() > std::numeric_limits<std::uint16_t>::max() ||
      names_.size() + name.size() > std::numeric_limits<std::uint32_t>::max()) {
    return false;
  }
  // The offset is the buffer's size before the append: after "ab", the name "cd" gets offset 2.
  entries_.push_back(Entry{static_cast<std::uint32_t>(names_.size()),
                           static_cast<std::uint16_t>(name.size()), kind});
  names_.append(name);
  return true;
}

void DirectoryListing::sortByName() {
  const std::string_view names = names_;
  // std::string_view compares as unsigned bytes: the byte order of the names.
  std::sort(entries_.begin(), entries_.end(), [names](const Entry& a, const Entry& b) {
    return names.substr(a.offset, a.length) < names.substr(b.offset, b.length);
  });
}

}  // namespace vorka
