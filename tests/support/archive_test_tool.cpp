// archive-test FILE...: for each file, "FILE\tANSWER\tFAULT", the row of
// the test of its members as the fixture table writes it.
// archive-test --spans FILE: where each member's packed data lie,
// "INDEX\tAT\tPACKED" a line. The differential tests run it on archives
// the real archivers make of random data. Exits 1 when a file cannot be
// read.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "support/archive_test_row.h"

int main(int argc, char** argv) {
  int status = 0;
  const bool spans = argc > 1 && std::string_view(argv[1]) == "--spans";
  for (int i = spans ? 2 : 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in.is_open()) {
      std::fprintf(stderr, "archive-test: cannot read %s\n", argv[i]);
      status = 1;
      continue;
    }
    const std::vector<std::uint8_t> contents((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
    if (spans) {
      std::fputs(vorka::testing::memberDataSpans(contents).c_str(), stdout);
    } else {
      std::printf("%s\t%s\n", argv[i], vorka::testing::archiveTestRow(contents).c_str());
    }
  }
  return status;
}
