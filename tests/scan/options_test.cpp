// vorka-scan's command line: each row a command line and what it asks for.
#include "scan/scan_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorka {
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
    {"options among the names", {"a", "-r", "b", "--json"}, ScanAction::Scan, {"a", "b"}, {},
     RecordForm::Json, true},
    {"bundled short options", {"-0rj4", "x"}, ScanAction::Scan, {"x"}, {}, RecordForm::Null,
     true, 4},
    {"-f with the next argument", {"-f", "list", "a"}, ScanAction::Scan, {"a"}, {"list"}},
    {"-f joined, twice", {"-flist", "-f-"}, ScanAction::Scan, {}, {"list", "-"}},
    {"--files-from=", {"--files-from=l"}, ScanAction::Scan, {}, {"l"}},
    {"--files-from then its value", {"--files-from", "-r"}, ScanAction::Scan, {}, {"-r"}},
    {"abbreviated long options", {"--rec", "--nu", "--files=l", "--jo=8"}, ScanAction::Scan, {},
     {"l"}, RecordForm::Null, true, 8},
    {"--json wins over -0 for the records", {"-0", "--json"}, ScanAction::Scan, {}, {},
     RecordForm::Json},
    {"-- ends the options", {"--", "-r", "--json", "-"}, ScanAction::Scan, {"-r", "--json", "-"},
     {}},
    {"--posix-names, abbreviated", {"--posix", "a"}, ScanAction::Scan, {"a"}, {},
     RecordForm::Lines, false, 0, "", true},
    {"--jobs at the most", {"--jobs=256"}, ScanAction::Scan, {}, {}, RecordForm::Lines, false, 256},
    {"--help", {"a", "--help", "--bogus"}, ScanAction::Help, {"a"}, {}},
    {"--version", {"--version", "--help"}, ScanAction::Version, {}, {}},
    {"an error before --help", {"-x", "--help"}, ScanAction::UsageError, {}, {},
     RecordForm::Lines, false, 0, "invalid option -- 'x'"},
    {"unknown long option", {"--bogus=1"}, ScanAction::UsageError, {}, {}, RecordForm::Lines,
     false, 0, "unrecognized option '--bogus=1'"},
    {"ambiguous prefix", {"--j"}, ScanAction::UsageError, {}, {}, RecordForm::Lines, false, 0,
     "option '--j' is ambiguous"},
    {"-f at the end", {"a", "-f"}, ScanAction::UsageError, {"a"}, {}, RecordForm::Lines, false,
     0, "option requires an argument -- 'f'"},
    {"--files-from at the end", {"--files-from"}, ScanAction::UsageError, {}, {},
     RecordForm::Lines, false, 0, "option '--files-from' requires an argument"},
    {"a value for a flag", {"--json=yes"}, ScanAction::UsageError, {}, {}, RecordForm::Lines,
     false, 0, "option '--json' doesn't allow an argument"},
    {"no jobs", {"-j0"}, ScanAction::UsageError, {}, {}, RecordForm::Lines, false, 0,
     "invalid number of jobs '0' (1 to 256)"},
    {"too many jobs", {"-j", "257"}, ScanAction::UsageError, {}, {}, RecordForm::Lines, false, 0,
     "invalid number of jobs '257' (1 to 256)"},
    {"jobs that are no number", {"--jobs=4x"}, ScanAction::UsageError, {}, {}, RecordForm::Lines,
     false, 0, "invalid number of jobs '4x' (1 to 256)"},
    {"an escaped option in the message", {"-\x1b"}, ScanAction::UsageError, {}, {},
     RecordForm::Lines, false, 0, "invalid option -- '\\033'"},
};

TEST(ScanOptions, Table) {
  for (const OptionsRow& row : kRows) {
    std::vector<const char*> argv = {"vorka-scan"};
    for (const std::string& argument : row.arguments) argv.push_back(argument.c_str());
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

}  // namespace
}  // namespace vorka
