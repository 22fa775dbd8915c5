// vorka-scan's command line: each row a command line and what it asks for.
#include "scan/names/scan_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorka {
// The words the refusal of --only lists, in its order.
#define VORKA_ONLY_WORDS                                                                          \
  "zip, zip2, zip1, lzh, arj, pka, arc6, arc, 7z, rar, rar5, zoo, ace, ha, cab, zpaq, wim, tar, " \
  "cpio, ar, iso9660, stuffit, lzx, dms, lbr, macbinary, shar, gzip, bzip2, xz, lzma, lzip, "     \
  "lzop, lz4, zstd, compress, szdd, rzip, lrzip, dact, uuencode, binhex, archive, compressed, "   \
  "unknown, missing, error, error-N, usage; with --test intact, damaged, encrypted, "             \
  "unsupported"

namespace {

struct OptionsRow {
  const char* name;
  std::vector<std::string> arguments;  // after the program name
  ScanAction action;
  std::vector<std::string> names;
  std::vector<std::string> lists;
  RecordForm form = RecordForm::Lines;
  bool recursive = false;
  int jobs = 0;  // 0: not given
  std::string problem = {};
  bool posixNames = false;
};

const OptionsRow kRows[] = {
    {"names only", {"a.zip", "b c.arj"}, ScanAction::Scan, {"a.zip", "b c.arj"}, {}},
    {"no arguments", {}, ScanAction::Scan, {}, {}},
    {"a lone dash is a name", {"-"}, ScanAction::Scan, {"-"}, {}},
    {"options among the names",
     {"a", "-r", "b", "--json"},
     ScanAction::Scan,
     {"a", "b"},
     {},
     RecordForm::Json,
     true},
    {"bundled short options",
     {"-0rj4", "x"},
     ScanAction::Scan,
     {"x"},
     {},
     RecordForm::Null,
     true,
     4},
    {"-f with the next argument", {"-f", "list", "a"}, ScanAction::Scan, {"a"}, {"list"}},
    {"-f joined, twice", {"-flist", "-f-"}, ScanAction::Scan, {}, {"list", "-"}},
    {"--files-from=", {"--files-from=l"}, ScanAction::Scan, {}, {"l"}},
    {"--files-from then its value", {"--files-from", "-r"}, ScanAction::Scan, {}, {"-r"}},
    {"abbreviated long options",
     {"--rec", "--nu", "--files=l", "--jo=8"},
     ScanAction::Scan,
     {},
     {"l"},
     RecordForm::Null,
     true,
     8},
    {"--json wins over -0 for the records",
     {"-0", "--json"},
     ScanAction::Scan,
     {},
     {},
     RecordForm::Json},
    {"-- ends the options",
     {"--", "-r", "--json", "-"},
     ScanAction::Scan,
     {"-r", "--json", "-"},
     {}},
    {"--posix-names, abbreviated",
     {"--posix", "a"},
     ScanAction::Scan,
     {"a"},
     {},
     RecordForm::Lines,
     false,
     0,
     "",
     true},
    {"--jobs at the most", {"--jobs=256"}, ScanAction::Scan, {}, {}, RecordForm::Lines, false, 256},
    {"--help", {"a", "--help", "--bogus"}, ScanAction::Help, {"a"}, {}},
    {"--version", {"--version", "--help"}, ScanAction::Version, {}, {}},
    {"an error before --help",
     {"-x", "--help"},
     ScanAction::UsageError,
     {},
     {},
     RecordForm::Lines,
     false,
     0,
     "invalid option -- 'x'"},
    {"unknown long option",
     {"--bogus=1"},
     ScanAction::UsageError,
     {},
     {},
     RecordForm::Lines,
     false,
     0,
     "unrecognized option '--bogus=1'"},
    {"ambiguous prefix",
     {"--j"},
     ScanAction::UsageError,
     {},
     {},
     RecordForm::Lines,
     false,
     0,
     "option '--j' is ambiguous"},
    {"-f at the end",
     {"a", "-f"},
     ScanAction::UsageError,
     {"a"},
     {},
     RecordForm::Lines,
     false,
     0,
     "option requires an argument -- 'f'"},
    {"--files-from at the end",
     {"--files-from"},
     ScanAction::UsageError,
     {},
     {},
     RecordForm::Lines,
     false,
     0,
     "option '--files-from' requires an argument"},
    {"a value for a flag",
     {"--json=yes"},
     ScanAction::UsageError,
     {},
     {},
     RecordForm::Lines,
     false,
     0,
     "option '--json' doesn't allow an argument"},
    {"no jobs",
     {"-j0"},
     ScanAction::UsageError,
     {},
     {},
     RecordForm::Lines,
     false,
     0,
     "invalid number of jobs '0' (1 to 256)"},
    {"too many jobs",
     {"-j", "257"},
     ScanAction::UsageError,
     {},
     {},
     RecordForm::Lines,
     false,
     0,
     "invalid number of jobs '257' (1 to 256)"},
    {"jobs that are no number",
     {"--jobs=4x"},
     ScanAction::UsageError,
     {},
     {},
     RecordForm::Lines,
     false,
     0,
     "invalid number of jobs '4x' (1 to 256)"},
    {"an escaped option in the message",
     {"-\x1b"},
     ScanAction::UsageError,
     {},
     {},
     RecordForm::Lines,
     false,
     0,
     "invalid option -- '\\033'"},
};

TEST(ScanOptions, Table) {
  for (const OptionsRow& row : kRows) {
    std::vector<const char*> argv = {"vorka-scan"};
    for (const std::string& argument : row.arguments)
      argv.push_back(argument.c_str());
    const ScanOptions options = parseScanOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(options.action, row.action) << row.name;
    EXPECT_EQ(std::vector<std::string>(options.names.begin(), options.names.end()), row.names)
        << row.name;
    EXPECT_EQ(std::vector<std::string>(options.lists.begin(), options.lists.end()), row.lists)
        << row.name;
    EXPECT_EQ(options.form(), row.form) << row.name;
    EXPECT_EQ(options.recursive, row.recursive) << row.name;
    EXPECT_EQ(options.jobs, row.jobs) << row.name;
    EXPECT_EQ(options.problem, row.problem) << row.name;
    EXPECT_EQ(options.posixNames, row.posixNames) << row.name;
  }
}

// The options of a collection, summed up in one line: what was asked of
// what goes out and of the walk, or the usage error.
std::string collectionSummary(const ScanOptions& options) {
  if (options.action == ScanAction::UsageError) return "error: " + options.problem;
  std::string summary;
  auto add = [&summary](const std::string& part) {
    if (!summary.empty()) summary += ' ';
    summary += part;
  };
  if (options.test) add(options.examination == Examination::Confirming ? "test" : "test, no walk");
  if (!options.onlyKinds.empty()) {
    std::string kinds;
    for (const std::string_view kind : options.onlyKinds) {
      kinds += kinds.empty() ? "" : ",";
      kinds += kind;
    }
    add("only=" + kinds);
  }
  if (options.mismatched) add("mismatched");
  if (options.namesOnly) add("names");
  if (options.count) add("count");
  if (options.csv) add("csv");
  if (options.progress == ProgressLine::Always) add("progress");
  if (options.progress == ProgressLine::Never) add("no-progress");
  if (options.maxDepth != kEveryDepth) add("depth=" + std::to_string(options.maxDepth));
  for (const std::string_view glob : options.excludes)
    add("exclude=" + std::string(glob));
  if (options.oneFileSystem) add("xdev");
  return summary;
}

struct CollectionRow {
  const char* name;
  std::vector<std::string> arguments;
  std::string summary;
};

const CollectionRow kCollectionRows[] = {
    {"none", {"a"}, ""},
    {"--only, kinds joined and repeated",
     {"--only", "zip,arj", "--only=error-64"},
     "only=zip,arj,error-64"},
    {"every kind word",
     {"--only=zip,zip1,zip2,lzh,arj,pka,arc6,arc,unknown,missing,error,usage"},
     "only=zip,zip1,zip2,lzh,arj,pka,arc6,arc,unknown,missing,error,usage"},
    {"kinds in any case, kept as given",
     {"--only=ARJ,Zip1,ERROR-64,Error"},
     "only=ARJ,Zip1,ERROR-64,Error"},
    {"an unknown kind",
     {"--only=zip,arc7"},
     "error: invalid kind 'arc7' for --only (" VORKA_ONLY_WORDS ")"},
    {"an empty kind", {"--only=zip,"}, "error: invalid kind '' for --only (" VORKA_ONLY_WORDS ")"},
    {"an error number out of range",
     {"--only=error-256"},
     "error: invalid kind 'error-256' for --only (" VORKA_ONLY_WORDS ")"},
    {"an error number with a leading zero",
     {"--only=error-064"},
     "error: invalid kind 'error-064' for --only (" VORKA_ONLY_WORDS ")"},
    {"short -l and -c bundled with -0", {"-0l"}, "names"},
    {"-c", {"-c", "--json"}, "count"},
    {"--mismatched, --csv, --one-file-system",
     {"--mismatched", "--csv", "--one-file-system", "-r"},
     "mismatched csv xdev"},
    {"the last progress option wins", {"--progress", "--no-progress"}, "no-progress"},
    {"--progress", {"--no-progress", "--progress"}, "progress"},
    {"--max-depth", {"--max-depth", "0", "-r"}, "depth=0"},
    {"--max-depth joined", {"-r", "--max-depth=12"}, "depth=12"},
    {"a depth that is no number", {"--max-depth=-1"}, "error: invalid depth '-1' (0 to 1000000)"},
    {"a depth too deep", {"--max-depth=1000001"}, "error: invalid depth '1000001' (0 to 1000000)"},
    {"--exclude, repeated, in order",
     {"--exclude", "*.bak", "--recursive", "--exclude=.git"},
     "exclude=*.bak exclude=.git"},
    {"--exclude of paths and of directories",
     {"-r", "--exclude=CDROM/SIMTEL", "--exclude=/a/"},
     "exclude=CDROM/SIMTEL exclude=/a/"},
    {"--exclude of slashes alone",
     {"-r", "--exclude=/"},
     "error: invalid glob '/' for --exclude (slashes alone)"},
    {"--json with --csv", {"--csv", "--json"}, "error: --json and --csv cannot be given together"},
    {"--count with --names", {"-lc"}, "error: --count and --names cannot be given together"},
    {"--names with --json", {"-l", "--json"}, "error: --names and --json cannot be given together"},
    {"a prefix of two new options", {"--o=zip"}, "error: option '--o' is ambiguous"},
    // The walk's controls without a walk: the first of them by name, in the
    // order max-depth, exclude, one-file-system, whatever order they came in.
    {"--max-depth without -r", {"--max-depth=2", "a"}, "error: --max-depth needs -r"},
    {"--exclude without -r", {"--exclude", "*.bak"}, "error: --exclude needs -r"},
    {"--one-file-system without -r", {"--one-file-system"}, "error: --one-file-system needs -r"},
    {"all three without -r",
     {"--one-file-system", "--exclude=x", "--max-depth=1"},
     "error: --max-depth needs -r"},
    {"--exclude before --one-file-system",
     {"--one-file-system", "--exclude=x"},
     "error: --exclude needs -r"},
    {"a walk control after --", {"--", "--max-depth=1"}, ""},
    {"a clash of forms comes first",
     {"--max-depth=1", "--json", "--csv"},
     "error: --json and --csv cannot be given together"},
    // --test: the answers as --only's words only with it, and its fields
    // only in a form with room for them.
    {"--test, the answers and kinds for --only",
     {"--only=damaged,Intact", "--test", "--only=zip"},
     "test only=damaged,Intact,zip"},
    {"an answer without --test", {"--only=zip,Damaged"}, "error: --only 'Damaged' needs --test"},
    {"--test with -0 alone",
     {"--test", "-0"},
     "error: --test and -0 need --json, --csv or --names"},
    {"--test with -0 and -l", {"-0l", "--test"}, "test names"},
    {"--test with --count", {"--test", "-c"}, "test count"},
    {"--test with -0 and --csv", {"--test", "-0", "--csv"}, "test csv"},
    {"a bad depth comes before its missing -r",
     {"--max-depth=x"},
     "error: invalid depth 'x' (0 to 1000000)"},
};

TEST(ScanOptions, CollectionTable) {
  for (const CollectionRow& row : kCollectionRows) {
    std::vector<const char*> argv = {"vorka-scan"};
    for (const std::string& argument : row.arguments)
      argv.push_back(argument.c_str());
    const ScanOptions options = parseScanOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(collectionSummary(options), row.summary) << row.name;
  }
}

}  // namespace
}  // namespace vorka
