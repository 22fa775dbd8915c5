// The real vorka-scan binary keeping some records (--only), writing only
// their names (-l) or only their counts (-c), with the exit statuses that
// go with each, over a small tree of archives made by real archivers; and
// the names of one kind handed to xargs to move those files away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "scan_process.h"

namespace vorka::e2e {
namespace {

using namespace std::string_literals;

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(VORKA_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names every row with allNames gives, in this order. Their default
// records:
//   0 zip2 deflated.zip      1 zip1 stored.zip      11 arj words.arj
//   10 lzh words.lzh         13 arc6 words.arc      98 unknown short.arc
//   255 error-75 dir         255 error-64 a.b.c     99 missing gone.zip
//   0 usage (blank)          11 arj again.arj
//   255 error-64 for the name with a tab and a line feed, which vorka's
//   name check refuses (as a POSIX path, --posix-names, it is an ARJ)
const std::string kOddName = "tab\tand\nline\xff.arj";
const std::vector<std::string> kNames = {"deflated.zip", "stored.zip", "words.arj", "words.lzh",
                                         "words.arc",    "short.arc",  "dir",       "a.b.c",
                                         "gone.zip",     "",           "again.arj", kOddName};

// The tree the names are looked up in.
struct Tree {
  TemporaryDirectory directory;
  Tree() {
    for (const char* name :
         {"deflated.zip", "stored.zip", "words.arj", "words.lzh", "words.arc", "short.arc"}) {
      directory.write(name, fixture(name));
    }
    directory.write("again.arj", fixture("words.arj"));
    directory.write(kOddName, fixture("words.arj"));
    directory.write("dir/inside.zip", fixture("deflated.zip"));
  }
};

const std::string kReason64 = "name refused by the file name rules";
const std::string kReason75 = "a directory, permission denied, or another refusal";

TEST(SelectionBinary, Table) {
  Tree tree;
  const struct Row {
    const char* name;
    std::vector<std::string> arguments;
    bool allNames;  // kNames after the arguments, behind "--"
    std::string input;
    Output output;
    std::string expected;
    int status;
    std::string errors;
  } rows[] = {
      // --only: the records of the kinds named, in the order of the names.
      {"--only zip: both kinds",
       {"--only", "zip"},
       true,
       "",
       Output::Pipe,
       "0\tzip2\tdeflated.zip\n1\tzip1\tstored.zip\n",
       0,
       ""},
      {"--only error",
       {"--only=error"},
       true,
       "",
       Output::Pipe,
       "255\terror-75\tdir\n255\terror-64\ta.b.c\n255\terror-64\ttab\\tand\\nline\\377.arj\n",
       0,
       ""},
      {"--only error-64",
       {"--only=error-64"},
       true,
       "",
       Output::Pipe,
       "255\terror-64\ta.b.c\n255\terror-64\ttab\\tand\\nline\\377.arj\n",
       0,
       ""},
      {"--only usage: the blank name",
       {"--only", "usage"},
       true,
       "",
       Output::Pipe,
       "0\tusage\t\n",
       0,
       ""},
      {"--only missing",
       {"--only", "missing"},
       true,
       "",
       Output::Pipe,
       "99\tmissing\tgone.zip\n",
       0,
       ""},
      {"two --only, and a comma",
       {"--only", "lzh", "--only=arj,unknown"},
       true,
       "",
       Output::Pipe,
       "11\tarj\twords.arj\n10\tlzh\twords.lzh\n98\tunknown\tshort.arc\n11\tarj\tagain.arj\n",
       0,
       ""},
      {"--only in capitals, and mixed case",
       {"--only", "ARJ,Lzh", "--only=ERROR-64"},
       true,
       "",
       Output::Pipe,
       "11\tarj\twords.arj\n10\tlzh\twords.lzh\n255\terror-64\ta.b.c\n11\tarj\tagain.arj\n"
       "255\terror-64\ttab\\tand\\nline\\377.arj\n",
       0,
       ""},
      {"--only with no record of the kind", {"--only", "pka"}, true, "", Output::Pipe, "", 1, ""},
      {"--only of an empty list", {"--only", "missing"}, false, "", Output::Pipe, "", 1, ""},

      // -l: the names alone, escaped, or raw and NUL-ended with -0.
      {"-l, escaped",
       {"--posix-names", "-l", "--only", "arj"},
       true,
       "",
       Output::Pipe,
       "words.arj\nagain.arj\ntab\\tand\\nline\\377.arj\n",
       0,
       ""},
      {"-l -0, raw",
       {"--posix-names", "-l0", "--only", "arj"},
       true,
       "",
       Output::Pipe,
       "words.arj\0again.arj\0"s + kOddName + '\0',
       0,
       ""},
      {"--names of every record: as without it, 1 for a name without a verdict",
       {"--names"},
       true,
       "",
       Output::Pipe,
       "deflated.zip\nstored.zip\nwords.arj\nwords.lzh\nwords.arc\nshort.arc\ndir\na.b.c\n"
       "gone.zip\n\nagain.arj\ntab\\tand\\nline\\377.arj\n",
       1,
       ""},
      {"--names, every name a verdict",
       {"--names", "stored.zip", "words.arc"},
       false,
       "",
       Output::Pipe,
       "stored.zip\nwords.arc\n",
       0,
       ""},
      {"-l -0 with a NUL-ended list",
       {"-l", "-0", "--only=zip"},
       false,
       "words.arj\0stored.zip\0deflated.zip\0"s,
       Output::Pipe,
       "stored.zip\0deflated.zip\0"s,
       0,
       ""},
      {"-l under -r", {"-l", "-r", "dir"}, false, "", Output::Pipe, "dir/inside.zip\n", 0, ""},

      // -c: a line a kind, the most frequent first, a tie in the order
      // zip2 zip1 lzh arj pka arc6 arc unknown missing usage, then the
      // errors by number, and the total last.
      {"--count",
       {"--count"},
       true,
       "",
       Output::Pipe,
       "2\tarj\n1\tzip2\n1\tzip1\n1\tlzh\n1\tarc6\n1\tunknown\n1\tmissing\n1\tusage\n"
       "2\terror-64\t" +
           kReason64 + "\n1\terror-75\t" + kReason75 + "\n12\ttotal\n",
       1,
       ""},
      {"--count --json",
       {"-c", "--json"},
       true,
       "",
       Output::Pipe,
       "{\"total\":12,\"kinds\":{\"arj\":2,\"zip2\":1,\"zip1\":1,\"lzh\":1,\"arc6\":1,"
       "\"unknown\":1,\"missing\":1,\"usage\":1},\"errors\":["
       "{\"format\":\"error-64\",\"error\":64,\"reason\":\"" +
           kReason64 +
           "\",\"count\":2},"
           "{\"format\":\"error-75\",\"error\":75,\"reason\":\"" +
           kReason75 + "\",\"count\":1}]}\n",
       1,
       ""},
      {"--count, every name a verdict",
       {"-c", "stored.zip", "words.lzh", "deflated.zip", "stored.zip"},
       false,
       "",
       Output::Pipe,
       "2\tzip1\n1\tzip2\n1\tlzh\n4\ttotal\n",
       0,
       ""},
      {"--count under --deep: arc",
       {"-c", "--deep", "short.arc", "words.arc"},
       false,
       "",
       Output::Pipe,
       "1\tarc6\n1\tarc\n2\ttotal\n",
       0,
       ""},
      {"--count of the records --only keeps",
       {"-c", "--only", "zip,error-75"},
       true,
       "",
       Output::Pipe,
       "1\tzip2\n1\tzip1\n1\terror-75\t" + kReason75 + "\n3\ttotal\n",
       0,
       ""},
      {"--count --json of the records --only keeps",
       {"-c", "--json", "--only", "missing"},
       true,
       "",
       Output::Pipe,
       "{\"total\":1,\"kinds\":{\"missing\":1},\"errors\":[]}\n",
       0,
       ""},
      {"--count, --only keeps none",
       {"-c", "--only", "pka"},
       true,
       "",
       Output::Pipe,
       "0\ttotal\n",
       1,
       ""},
      {"--count --json, --only keeps none",
       {"-c", "--json", "--only", "pka"},
       true,
       "",
       Output::Pipe,
       "{\"total\":0,\"kinds\":{},\"errors\":[]}\n",
       1,
       ""},
      {"--count of an empty list", {"-c"}, false, "", Output::Pipe, "0\ttotal\n", 0, ""},
      {"--count --json of an empty list",
       {"-c", "--json"},
       false,
       "",
       Output::Pipe,
       "{\"total\":0,\"kinds\":{},\"errors\":[]}\n",
       0,
       ""},
      {"--count with a NUL-ended list",
       {"-c0"},
       false,
       "words.arj\0a.b.c\0"s,
       Output::Pipe,
       "1\tarj\n1\terror-64\t" + kReason64 + "\n2\ttotal\n",
       1,
       ""},
      {"--count, a list that cannot be read after a name",
       {"-c", "words.lzh", "-f", "nolist"},
       false,
       "",
       Output::Pipe,
       "1\tlzh\n1\ttotal\n",
       2,
       "vorka-scan: cannot read names from 'nolist': No such file or directory (ENOENT)\n"},
      {"--count, a full disk",
       {"-c"},
       true,
       "",
       Output::Full,
       "",
       2,
       "vorka-scan: cannot write standard output: No space left on device (ENOSPC)\n"},
      {"--count, a reader that has gone",
       {"-c", "--json"},
       true,
       "",
       Output::BrokenPipe,
       "",
       2,
       ""},
      {"--names, a full disk",
       {"-l", "--only", "zip"},
       true,
       "",
       Output::Full,
       "",
       2,
       "vorka-scan: cannot write standard output: No space left on device (ENOSPC)\n"},
      {"--count with --names",
       {"-c", "-l"},
       true,
       "",
       Output::Pipe,
       "",
       2,
       "vorka-scan: --count and --names cannot be given together\n"
       "Try 'vorka-scan --help' for more information.\n"},
  };
  for (const Row& row : rows) {
    ScanOptionsForRun options;
    options.arguments = row.arguments;
    if (row.allNames) {
      options.arguments.push_back("--");
      options.arguments.insert(options.arguments.end(), kNames.begin(), kNames.end());
    }
    options.directory = tree.directory.path();
    options.input = row.input;
    options.output = row.output;
    const ScanResult run = runScanBinary(options);
    EXPECT_EQ(run.output, row.expected) << row.name;
    EXPECT_EQ(run.status, row.status) << row.name;
    EXPECT_EQ(withoutEndCounts(run.errors), row.errors) << row.name;
  }
}

// Every regular file under root, by its path from root.
std::set<std::string> filesUnder(const std::string& root) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files.insert(std::filesystem::relative(entry.path(), root).string());
    }
  }
  return files;
}

TEST(SelectionBinary, TheNamesOfOneKindMoveThroughXargs) {
  // ARJ archives under names that a shell, xargs and mv must each take
  // whole (a space, a line feed, a leading dash, bytes that are not UTF-8),
  // two of one base name, and files of other kinds under such names, one
  // of them named as an ARJ; --posix-names so that vorka's name check
  // refuses none of them.
  TemporaryDirectory directory;
  const std::string arj = fixture("words.arj");
  const std::vector<std::string> arjs = {"tree/has space.arj", "tree/line\nfeed.arj",
                                         "tree/-dash.arj",     "tree/bad\xff\xfe.arj",
                                         "tree/sub/-dash.arj", "tree/sub/not-named-so.zip"};
  for (const std::string& name : arjs)
    directory.write(name, arj);
  const std::set<std::string> others = {"tree/-dash.zip", "tree/sub/named.arj",
                                        "tree/space \xff.lzh", "tree/line\nfeed.arc"};
  directory.write("tree/-dash.zip", fixture("deflated.zip"));
  directory.write("tree/sub/named.arj", fixture("stored.zip"));
  directory.write("tree/space \xff.lzh", fixture("words.lzh"));
  directory.write("tree/line\nfeed.arc", fixture("words.arc"));
  std::filesystem::create_directory(directory.path() + "/tree/ARJ");
  const std::string command =
      "cd '" + directory.path() + "/tree' && { '" + scanBinary() +
      "' --posix-names -r . --only arj --names -0; echo $? >../scan-status; } |"
      " xargs -0 mv --backup=numbered -t ARJ -- 2>../errors";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream status(directory.path() + "/scan-status");
  int scanStatus = -1;
  status >> scanStatus;
  EXPECT_EQ(scanStatus, 0);
  std::ifstream errorFile(directory.path() + "/errors");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(errorFile), {}), "");
  // The walk takes ARJ first (upper case sorts first), while it is empty,
  // and the moves start once the names have ended.
  std::set<std::string> expected = others;
  for (const char* moved :
       {"tree/ARJ/has space.arj", "tree/ARJ/line\nfeed.arj", "tree/ARJ/bad\xff\xfe.arj",
        "tree/ARJ/not-named-so.zip", "tree/ARJ/-dash.arj", "tree/ARJ/-dash.arj.~1~"}) {
    expected.insert(moved);
  }
  std::set<std::string> found = filesUnder(directory.path() + "/tree");
  std::set<std::string> inTree;
  for (const std::string& path : found)
    inTree.insert("tree/" + path);
  EXPECT_EQ(inTree, expected);
  // Each one moved is the ARJ archive still.
  for (const std::string& path : inTree) {
    if (path.starts_with("tree/ARJ/")) {
      std::ifstream in(directory.path() + "/" + path, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), arj) << path;
    }
  }
}

}  // namespace
}  // namespace vorka::e2e
