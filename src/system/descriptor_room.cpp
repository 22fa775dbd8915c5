#include "system/descriptor_room.h"

#include <dirent.h>
#include <sys/resource.h>

namespace vorka {

std::optional<long> descriptorsLeft() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > 1'000'000) {
    return std::nullopt;
  }
  DIR* const listing = opendir("/proc/self/fd");
  if (listing == nullptr) return std::nullopt;
  long open = -1;  // the listing's own descriptor is no descriptor of the run
  while (const dirent* const entry = readdir(listing)) {
    if (entry->d_name[0] != '.') ++open;
  }
  closedir(listing);
  return static_cast<long>(limit.rlim_cur) - open;
}

}  // namespace vorka
