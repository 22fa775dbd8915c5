// Real archives made by real archivers (see fixtures/README.md), and the
// bundled sample.
#include <gtest/gtest.h>

#include <string>

#include "e2e/process.h"

namespace vorka::e2e {
namespace {

// Each row is one run in the fixtures directory under a bare file name, which the output shows in
// capitals. Only the status and the end of the output are compared, so a row says nothing about
// text printed before its last line.
TEST(RealFiles, ArchiverTable) {
  const struct {
    const char* file;
    int status;
    std::string lastLine;
  } rows[] = {
      {"stored.zip", 1, "PkZip 1.10 Or lower .ZIP'ed STORED.ZIP\r\n"},
      {"deflated.zip", 0, "PkZip 2.00 Or higher .ZIP'ed DEFLATED.ZIP\r\n"},
      {"piped.zip", 0, "PkZip 2.00 Or higher .ZIP'ed PIPED.ZIP\r\n"},
      {"words.arj", 11, "File Format Is: ARJ 2.xx (.ARJ)\r\n"},
      {"words.arc", 13, "File Format Is: ARC Version 6.0 .ARC File\r\n"},
      {"short.arc", 98, "File Format Is: UnKnown!!\r\n"},
      {"words.lzh", 10, "File Format Is: LHArc (.LZH)\r\n"},
  };
  for (const auto& row : rows) {
    RunOptions options;
    options.arguments = {row.file};
    options.directory = VORKA_FIXTURES;
    const RunResult run = runRedirected(options);
    EXPECT_EQ(run.status, row.status) << row.file;
    // The lengths are unsigned: with an output shorter than the expected line, the subtraction
    // below would wrap round and substr would throw. The assertion leaves the test first.
    ASSERT_GE(run.output.size(), row.lastLine.size()) << row.file;
    EXPECT_EQ(run.output.substr(run.output.size() - row.lastLine.size()), row.lastLine) << row.file;
  }
}

TEST(RealFiles, BundledSample) {
  RunOptions options;
  options.arguments = {"samples/demo.zip"};
  // One level above the samples, so that the name typed has a directory part, which must be shown
  // too.
  options.directory = VORKA_SAMPLES "/..";
  const RunResult run = runRedirected(options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "PkZip 2.00 Or higher .ZIP'ed SAMPLES/DEMO.ZIP\r\n");
}

}  // namespace
}  // namespace vorka::e2e
