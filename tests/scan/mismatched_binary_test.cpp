// The real vorka-scan binary with --mismatched: over a collection of old
// names, only the records whose extension names another archive format than
// the file holds, in every form, with the exit status of a selection.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "scan_process.h"

namespace vorka::e2e {
namespace {

std::string fixture(const std::string& name) {
  std::ifstream file(std::string(VORKA_FIXTURES "/") + name, std::ios::binary);
  EXPECT_TRUE(file.is_open()) << name;
  return {std::istreambuf_iterator<char>(file), {}};
}

// A DOS disk as collections hold them, under "disk": names in upper case,
// some of them naming another format than the file holds.
struct Disk {
  TemporaryDirectory directory;
  Disk() {
    directory.write("disk/GAME.ZIP", fixture("words.arj"));          // an ARJ
    directory.write("disk/RIGHT.ZIP", fixture("deflated.zip"));      // a ZIP
    directory.write("disk/NOTE.ZIP", "Not an archive at all.\r\n");  // none
    directory.write("disk/README.TXT", "Please read this first.\r\n");
    // A self-extractor: a ZIP behind a program's stub of 1024 bytes, which
    // the signature tests take for unknown; named as a program, and once
    // as a ZIP.
    directory.write("disk/INSTALL.EXE", fixture("deep/zip-sfx.exe"));
    directory.write("disk/SETUP.ZIP", fixture("deep/zip-sfx.exe"));
    directory.write("disk/SPLIT.A01", fixture("words.lzh"));  // an LZH as an ARJ volume
    directory.write("disk/TOOLS.A00", fixture("words.lzh"));  // a00 is no volume
    // A ZIP split in three parts (by zip -s, as the fixtures' script makes
    // it): its middle part begins inside an entry, of no kind found.
    directory.write("disk/SET.Z01", fixture("deep/zip-split.z01"));
    directory.write("disk/SET.Z02", fixture("deep/zip-split.z02"));
    directory.write("disk/SET.ZIP", fixture("deep/zip-split.zip"));
  }
};

TEST(Mismatched, RunsTable) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string output;
    int status;
  } rows[] = {
      // The last part of the split set begins inside an entry, too: only
      // --deep finds the ZIP in it.
      {"the walk of a disk",
       {"--mismatched", "-r", "disk"},
       "11\tarj\tdisk/GAME.ZIP\n98\tunknown\tdisk/NOTE.ZIP\n98\tunknown\tdisk/SET.ZIP\n"
       "98\tunknown\tdisk/SETUP.ZIP\n10\tlzh\tdisk/SPLIT.A01\n",
       0},
      {"no part of a split set under --deep",
       {"--mismatched", "--deep", "disk/SET.Z01", "disk/SET.Z02", "disk/SET.ZIP"},
       "",
       1},
      {"--deep finds the ZIP behind the stub",
       {"--mismatched", "--deep", "-r", "disk"},
       "11\tarj\tdisk/GAME.ZIP\n98\tunknown\tdisk/NOTE.ZIP\n10\tlzh\tdisk/SPLIT.A01\n",
       0},
      {"JSON",
       {"--mismatched", "--json", "disk/RIGHT.ZIP", "disk/GAME.ZIP"},
       "{\"name\":\"disk/GAME.ZIP\",\"status\":11,\"format\":\"arj\",\"error\":null,"
       "\"reason\":null,\"extension\":\"differs\"}\n",
       0},
      {"JSON under --deep",
       {"--mismatched", "--deep", "--json", "disk/INSTALL.EXE", "disk/NOTE.ZIP"},
       "{\"name\":\"disk/NOTE.ZIP\",\"status\":98,\"format\":\"unknown\",\"offset\":null,"
       "\"basis\":null,\"family\":null,\"error\":null,\"reason\":null,\"extension\":\"differs\"}\n",
       0},
      {"NUL-ended",
       {"--mismatched", "-0", "disk/GAME.ZIP"},
       std::string("11\tarj\tdisk/GAME.ZIP\0", 21),
       0},
      {"with --only",
       {"--mismatched", "--only=unknown", "-r", "disk"},
       "98\tunknown\tdisk/NOTE.ZIP\n98\tunknown\tdisk/SET.ZIP\n98\tunknown\tdisk/SETUP.ZIP\n",
       0},
      {"none kept: every name agrees or names no format",
       {"--mismatched", "disk/RIGHT.ZIP", "disk/README.TXT", "disk/INSTALL.EXE", "disk/TOOLS.A00"},
       "",
       1},
      {"none kept: names without a kind found", {"--mismatched", "gone.zip", "a.b.zip", ""}, "", 1},
      {"none kept under --deep",
       {"--mismatched", "--deep", "disk/INSTALL.EXE", "disk/SETUP.ZIP"},
       "",
       1},
  };
  Disk disk;
  for (const auto& row : rows) {
    ScanOptionsForRun run;
    run.arguments = row.arguments;
    run.directory = disk.directory.path();
    const ScanResult result = runScanBinary(run);
    EXPECT_EQ(result.output, row.output) << row.name;
    EXPECT_EQ(result.status, row.status) << row.name;
    EXPECT_EQ(withoutEndCounts(result.errors), "") << row.name;
  }
}

}  // namespace
}  // namespace vorka::e2e
