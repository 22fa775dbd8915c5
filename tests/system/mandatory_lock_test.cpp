// Which modes mark a file for mandatory locking, the one case in which a
// refused read of a regular file is a lock and not a wait for bytes.
#include "system/mandatory_lock.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace vorka {
namespace {

TEST(MandatoryLock, OnlyARegularFileSetGroupIdWithoutGroupExecute) {
  const struct {
    const char* what;
    mode_t mode;
    bool marked;
  } rows[] = {
      {"set-group-ID, no group execute", S_IFREG | S_ISGID | 0644, true},
      {"the same with other execute bits", S_IFREG | S_ISGID | S_IXUSR | S_IXOTH | 0644, true},
      {"set-group-ID program (group execute)", S_IFREG | S_ISGID | S_IXGRP | 0755, false},
      {"group execute alone", S_IFREG | S_IXGRP | 0750, false},
      {"a plain file", S_IFREG | 0644, false},
      {"set-user-ID, no group execute", S_IFREG | S_ISUID | 0644, false},
      {"a directory set-group-ID", S_IFDIR | S_ISGID | 0755, false},
      {"a FIFO set-group-ID", S_IFIFO | S_ISGID | 0644, false},
      {"a character device set-group-ID", S_IFCHR | S_ISGID | 0644, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(markedForMandatoryLocking(row.mode), row.marked) << row.what;
  }
}

}  // namespace
}  // namespace vorka
