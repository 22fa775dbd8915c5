// The real vorka-scan binary with --csv: whole runs byte for byte (the
// header line even with no record, names that need quoting, escaping and a
// guard against formulas, the columns of --deep), and the records read back
// by Python's csv module to the same fields and the names' exact bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "escape_decoding.h"
#include "scan_process.h"

namespace vorka::e2e {
namespace {

std::string fixture(const std::string& name) {
  std::ifstream file(std::string(VORKA_FIXTURES "/") + name, std::ios::binary);
  EXPECT_TRUE(file.is_open()) << name;
  return {std::istreambuf_iterator<char>(file), {}};
}

// Names a CSV reader, a spreadsheet or a terminal would take for more than
// a name, each with an archive (or a text) under it.
const std::vector<std::pair<std::string, std::string>> kFiles = {
    {"a,b.zip", "deflated.zip"},     {"say \"hi\".zip", "words.arj"},
    {"line\nfeed.lzh", "words.lzh"}, {"=SUM(A1).zip", ""},
    {"bad\xff.arc", "words.arc"},    {"-old.zip", "stored.zip"},
    {"'quoted.zip", "stored.zip"},   {"cr\r.txt", ""},
};

struct OddTree {
  TemporaryDirectory directory;
  OddTree() {
    for (const auto& [name, from] : kFiles) {
      directory.write(name, from.empty() ? "a text\n" : fixture(from));
    }
  }
};

const char* const kHeader = "name,status,format,error,reason,extension\r\n";

TEST(Csv, RunsTable) {
  const std::string splitZip = VORKA_FIXTURES "/deep/zip-split.zip";
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string output;
    int status;
  } rows[] = {
      {"odd names",
       {"--csv", "--posix-names", "--", "a,b.zip", "say \"hi\".zip", "line\nfeed.lzh",
        "=SUM(A1).zip", "bad\xff.arc", "-old.zip", "'quoted.zip", "cr\r.txt", "nodir/x"},
       std::string(kHeader) + "\"a,b.zip\",0,zip2,,,agrees\r\n"
                              "\"say \"\"hi\"\".zip\",11,arj,,,differs\r\n"
                              "line\\nfeed.lzh,10,lzh,,,agrees\r\n"
                              "'=SUM(A1).zip,98,unknown,,,differs\r\n"
                              "bad\\377.arc,13,arc6,,,agrees\r\n"
                              "'-old.zip,1,zip1,,,agrees\r\n"
                              "''quoted.zip,1,zip1,,,agrees\r\n"
                              "cr\\015.txt,98,unknown,,,\r\n"
                              "nodir/x,255,error-76,76,No such file or directory (ENOENT),\r\n",
       1},
      {"by vorka's name rules",
       {"--csv", "--", "a,b.zip", "-old.zip", "gone.zip", ""},
       std::string(kHeader) + "\"a,b.zip\",255,error-64,64,\"a character the rules refuse (','): "
                              "\"\"a,b.zip\"\"\",\r\n"
                              "'-old.zip,1,zip1,,,agrees\r\n"
                              "gone.zip,99,missing,,,\r\n"
                              ",0,usage,,,\r\n",
       1},
      {"the columns of --deep",
       {"--csv", "--deep", "--posix-names", "a,b.zip", "cr\r.txt", splitZip},
       "name,status,format,offset,basis,error,reason,extension\r\n"
       "\"a,b.zip\",0,zip2,0,local header,,,agrees\r\n"
       "cr\\015.txt,98,unknown,,,,,\r\n" +
           splitZip + ",0,zip2,0,\"end of central directory, last part\",,,agrees\r\n",
       0},
      {"a directory without -r: its reason says to use -r",
       {"--csv", "--deep", "--", "adir"},
       "name,status,format,offset,basis,error,reason,extension\r\n"
       "adir,255,error-75,,,75,Is a directory (EISDIR); use -r to walk it,\r\n",
       1},
      {"no names: the header alone", {"--csv"}, kHeader, 0},
      {"none kept: the header alone", {"--csv", "--mismatched", "--", "-old.zip"}, kHeader, 1},
      {"-0 separates the names of a list only",
       {"--csv", "-0", "-f", "list0"},
       std::string(kHeader) + "'-old.zip,1,zip1,,,agrees\r\n"
                              "line\\nfeed.lzh,255,error-64,64,\"a control character (0x0A): "
                              "\"\"line\\nfeed.lzh\"\"\",\r\n",
       1},
  };
  OddTree tree;
  tree.directory.write("list0", std::string("-old.zip\0line\nfeed.lzh\0", 23));
  tree.directory.write("adir/inside.zip", "");
  for (const auto& row : rows) {
    ScanOptionsForRun run;
    run.arguments = row.arguments;
    run.directory = tree.directory.path();
    const ScanResult result = runScanBinary(run);
    EXPECT_EQ(result.output, row.output) << row.name;
    EXPECT_EQ(result.status, row.status) << row.name;
    EXPECT_EQ(withoutEndCounts(result.errors), "") << row.name;
  }
}

bool havePython() { return system("command -v python3 >/dev/null 2>&1") == 0; }

TEST(Csv, ReadBackByPythonToTheNamesExactBytes) {
  if (!havePython()) GTEST_SKIP() << "python3 is not installed";
  OddTree tree;
  ScanOptionsForRun run;
  run.arguments = {"--csv", "--posix-names", "--"};
  for (const auto& file : kFiles)
    run.arguments.push_back(file.first);
  run.directory = tree.directory.path();
  const ScanResult result = runScanBinary(run);
  ASSERT_EQ(result.status, 0) << result.errors;
  tree.directory.write("records.csv", result.output);
  // Each row's fields, each in hex, one row a line: what the csv module
  // reads, with no dialect given but the file's own line ends kept.
  tree.directory.write("read.py",
                       "import csv\n"
                       "with open('records.csv', newline='', encoding='utf-8') as f:\n"
                       "    for row in csv.reader(f, strict=True):\n"
                       "        print(' '.join(field.encode().hex() for field in row))\n");
  std::string read;
  EXPECT_EQ(pythonOutputIn(tree.directory.path(), "read.py", read), 0);
  std::vector<std::vector<std::string>> rows;
  for (std::size_t at = 0; at < read.size();) {
    const std::size_t end = read.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    std::vector<std::string> fields;
    const std::string line = read.substr(at, end - at);
    for (std::size_t from = 0; from <= line.size();) {
      std::size_t stop = line.find(' ', from);
      if (stop == std::string::npos) stop = line.size();
      std::string field;
      for (std::size_t i = from; i + 1 < stop; i += 2) {
        field += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
      }
      fields.push_back(field);
      from = stop + 1;
    }
    rows.push_back(fields);
    at = end + 1;
  }
  ASSERT_EQ(rows.size(), kFiles.size() + 1) << read;
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"name", "status", "format", "error", "reason", "extension"}));
  for (std::size_t i = 0; i < kFiles.size(); ++i) {
    const std::vector<std::string>& fields = rows[i + 1];
    ASSERT_EQ(fields.size(), 6u) << hexOf(kFiles[i].first);
    // A name field that begins with a single quote has one put in front.
    std::string name = fields[0];
    if (name.starts_with('\'')) name.erase(0, 1);
    EXPECT_EQ(testing::unescapeName(name), kFiles[i].first) << hexOf(kFiles[i].first);
    // No cell a spreadsheet would take for a formula.
    EXPECT_EQ(std::string("=+-@\t\r").find(fields[0].front()), std::string::npos) << fields[0];
  }
}

}  // namespace
}  // namespace vorka::e2e
