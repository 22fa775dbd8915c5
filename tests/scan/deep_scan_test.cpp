// The real vorka-scan binary with --deep, over the archives that real
// archivers made (tests/fixtures/deep, expected.tsv the archivers' own
// answers): every record's kind, status, offset and basis, with one thread
// and with several, and a stream read on past its first bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scan_process.h"

namespace vorka::e2e {
namespace {

struct FixtureRow {
  std::string file, kind, offset, basis;
};

std::vector<FixtureRow> fixtureRows() {
  std::ifstream table(VORKA_FIXTURES "/deep/expected.tsv");
  std::vector<FixtureRow> rows;
  std::string line;
  std::getline(table, line);  // the header
  while (std::getline(table, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    FixtureRow row;
    std::getline(fields, row.file, '\t');
    std::getline(fields, row.kind, '\t');
    std::getline(fields, row.offset, '\t');
    std::getline(fields, row.basis, '\t');
    rows.push_back(row);
  }
  return rows;
}

// The status each kind word names: 15 for every other format.
int statusOfKind(const std::string& kind) {
  const std::pair<const char*, int> kinds[] = {{"zip2", 0}, {"zip1", 1},    {"lzh", 10},
                                               {"arj", 11}, {"pka", 12},    {"arc6", 13},
                                               {"arc", 14}, {"unknown", 98}};
  for (const auto& [word, status] : kinds) {
    if (kind == word) return status;
  }
  return 15;
}

// The family of a kind word: compressed for the compressed and encoded
// formats, archive for every other kind, none for unknown.
std::string familyOfKind(const std::string& kind) {
  const std::set<std::string> compressed = {"gzip", "bzip2", "xz",   "lzma",     "lzip",
                                            "lzop", "lz4",   "zstd", "compress", "szdd",
                                            "rzip", "lrzip", "dact", "uuencode", "binhex"};
  if (kind == "unknown") return "null";
  return compressed.contains(kind) ? "\"compressed\"" : "\"archive\"";
}

// The "extension" member of a fixture row. Every archive or compressed
// file here is named with its own format's extension (a self-extractor
// .exe), and every file that holds none with an extension that names no
// format, or that names none for a file of no kind (the middle part of a
// split ZIP, .z02, which holds no header of its own), or with the
// extension of the format it fails to be (a near miss: differs).
std::string expectedExtension(const FixtureRow& row) {
  const std::string extension = row.file.substr(row.file.rfind('.') + 1);
  const std::set<std::string> noArchive = {"txt", "pbm", "pgm", "ppm", "bin", "z02"};
  if (noArchive.contains(extension)) return "null";
  return row.kind == "unknown" ? "\"differs\"" : "\"agrees\"";
}

// The JSON record, built as the binary writes it, of a fixture row.
std::string expectedJson(const FixtureRow& row) {
  const bool confirmed = !row.basis.empty();
  return "{\"name\":\"" + row.file + "\",\"status\":" + std::to_string(statusOfKind(row.kind)) +
         ",\"format\":\"" + row.kind + "\",\"offset\":" + (confirmed ? row.offset : "null") +
         ",\"basis\":" + (confirmed ? "\"" + row.basis + "\"" : "null") +
         ",\"family\":" + familyOfKind(row.kind) +
         ",\"error\":null,\"reason\":null,\"extension\":" + expectedExtension(row) + "}";
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    result.push_back(line);
  return result;
}

TEST(DeepScan, EveryFixtureGetsTheArchiversAnswer) {
  const std::vector<FixtureRow> rows = fixtureRows();
  ASSERT_FALSE(rows.empty()) << "no rows in expected.tsv";
  for (const char* jobs : {"-j1", "-j8"}) {
    SCOPED_TRACE(jobs);
    ScanOptionsForRun run;
    run.directory = VORKA_FIXTURES "/deep";
    run.arguments = {"--deep", "--json", jobs, "--"};
    for (const FixtureRow& row : rows)
      run.arguments.push_back(row.file);
    const ScanResult result = runScanBinary(run);
    EXPECT_EQ(result.status, 0) << result.errors;
    const std::vector<std::string> records = lines(result.output);
    ASSERT_EQ(records.size(), rows.size()) << result.output;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(records[i], expectedJson(rows[i])) << "row " << rows[i].file;
    }
  }
}

TEST(DeepScan, TheLineFormKeepsItsShapeWithTheConfirmedKind) {
  const std::vector<FixtureRow> rows = fixtureRows();
  ASSERT_FALSE(rows.empty());
  ScanOptionsForRun run;
  run.directory = VORKA_FIXTURES "/deep";
  run.arguments = {"--deep", "--"};
  for (const FixtureRow& row : rows)
    run.arguments.push_back(row.file);
  const ScanResult result = runScanBinary(run);
  const std::vector<std::string> records = lines(result.output);
  ASSERT_EQ(records.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(records[i], std::to_string(statusOfKind(rows[i].kind)) + "\t" + rows[i].kind + "\t" +
                              rows[i].file)
        << "row " << rows[i].file;
  }
}

TEST(DeepScan, AStreamIsConfirmedFromTheBytesItGives) {
  // Standard input, a pipe, among files examined by several threads: read
  // on past its first 45 bytes by the run's own thread, in its turn.
  std::ifstream fixture(VORKA_FIXTURES "/words.arj", std::ios::binary);
  ScanOptionsForRun run;
  run.input.assign(std::istreambuf_iterator<char>(fixture), {});
  run.directory = VORKA_FIXTURES;
  run.arguments = {"--deep",    "--json",     "-j4",      "--posix-names",
                   "words.lzh", "/dev/stdin", "short.arc"};
  const ScanResult result = runScanBinary(run);
  const std::vector<std::string> records = lines(result.output);
  ASSERT_EQ(records.size(), 3u) << result.output << result.errors;
  EXPECT_NE(records[0].find("\"format\":\"lzh\""), std::string::npos) << records[0];
  EXPECT_EQ(records[1],
            "{\"name\":\"/dev/stdin\",\"status\":11,\"format\":\"arj\",\"offset\":0,"
            "\"basis\":\"main header\",\"family\":\"archive\",\"error\":null,\"reason\":null,"
            "\"extension\":null}");
  EXPECT_NE(records[2].find("\"format\":\"arc\",\"offset\":0"), std::string::npos) << records[2];
}

TEST(DeepScan, AStreamLongerThanWhatIsReadOfItIsOnlyItsStart) {
  // A stream is read to 72 KiB at most; what follows is unknown, neither
  // its end nor bytes that can be checked: a ZIP whose first entry's data
  // runs past them shows no header after it.
  std::ifstream fixture(VORKA_FIXTURES "/deep/zip-stored.zip", std::ios::binary);
  const std::string zip{std::istreambuf_iterator<char>(fixture), {}};
  ASSERT_FALSE(zip.empty());
  // A stored entry of 100,000 bytes, its data past what is read.
  std::string longEntry("PK\x03\x04\x0a\0\0\0\0\0\0\0\0\0\0\0\0\0", 18);
  longEntry += std::string("\xa0\x86\x01\0\xa0\x86\x01\0\x01\0\0\0r", 13);
  longEntry += std::string(100000, '\0');
  longEntry += "PK\x01\x02";  // the central directory after it, which a file would show
  const std::size_t window = 72 * 1024;
  const struct {
    const char* what;
    std::string bytes;
    std::string record;
  } rows[] = {
      {"a ZIP whose first entry runs past it", longEntry,
       "\"status\":98,\"format\":\"unknown\",\"offset\":null,\"basis\":null"},
      {"a ZIP that ends where the reading stops, more after it",
       std::string(window - zip.size(), 'x') + zip + std::string(100000, 'y'),
       "\"status\":98,\"format\":\"unknown\",\"offset\":null,\"basis\":null"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ScanOptionsForRun run;
    run.input = row.bytes;
    run.arguments = {"--deep", "--json", "--posix-names", "/dev/stdin"};
    const ScanResult result = runScanBinary(run);
    EXPECT_NE(result.output.find(row.record), std::string::npos) << result.output;
  }
}

// The other formats with --deep: their words and status 15 in the record
// forms, --only by kind and by class (archive takes vorka's own kinds
// too), and their counts.
TEST(DeepScan, TheOtherFormatsAreSelectedAndCountedByTheirWords) {
  const std::vector<std::string> files = {"other-7z.7z", "zip-deflated.zip", "text-please-read.txt",
                                          "other-tar-ustar.tar"};
  const struct Row {
    const char* name;
    std::vector<std::string> options;
    std::string expected;
    int status;
  } rows[] = {
      {"every record",
       {},
       "15\t7z\tother-7z.7z\n0\tzip2\tzip-deflated.zip\n98\tunknown\ttext-please-read.txt\n"
       "15\ttar\tother-tar-ustar.tar\n",
       0},
      {"--only archive: every archive kind, vorka's own too",
       {"--only", "archive"},
       "15\t7z\tother-7z.7z\n0\tzip2\tzip-deflated.zip\n15\ttar\tother-tar-ustar.tar\n",
       0},
      {"--only compressed: none of these", {"--only", "COMPRESSED"}, "", 1},
      {"--only by the formats' words",
       {"--only", "tar,7z"},
       "15\t7z\tother-7z.7z\n15\ttar\tother-tar-ustar.tar\n",
       0},
      {"--count: each format by its word, ties in the table's order",
       {"--count"},
       "1\tzip2\n1\t7z\n1\ttar\n1\tunknown\n4\ttotal\n",
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScanOptionsForRun run;
    run.directory = VORKA_FIXTURES "/deep";
    run.arguments = {"--deep"};
    run.arguments.insert(run.arguments.end(), row.options.begin(), row.options.end());
    run.arguments.push_back("--");
    run.arguments.insert(run.arguments.end(), files.begin(), files.end());
    const ScanResult result = runScanBinary(run);
    EXPECT_EQ(result.output, row.expected);
    EXPECT_EQ(result.status, row.status) << result.errors;
  }
  // Without --deep the signature tests know none of them.
  ScanOptionsForRun run;
  run.directory = VORKA_FIXTURES "/deep";
  run.arguments = {"--", "other-7z.7z", "other-tar-ustar.tar"};
  EXPECT_EQ(runScanBinary(run).output,
            "98\tunknown\tother-7z.7z\n98\tunknown\tother-tar-ustar.tar\n");
}

}  // namespace
}  // namespace vorka::e2e
