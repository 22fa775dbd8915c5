/*
 * Checks how the words of a command line become one tail, and what is then drawn from that tail.
 * Each row's arguments are put behind a program name in an argv, rawCommandTail joins them, and
 * the result goes separately to makeCommandText and to trimmedName. isBlank judges the command
 * text, not the tail itself.
 */
#include "rules/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorka {
namespace {

struct TailRow {
  const char* name;
  std::vector<std::string> arguments;
  std::string commandText;
  // The name keeps its case and loses the spaces at both ends, while commandText loses only the
  // leading ones: "demo.zip  " gives "DEMO.ZIP  " there and "demo.zip" here.
  std::string typed;
  bool blank;
};

const TailRow kTailRows[] = {
    {"no arguments", {}, "", "", true},
    {"spaces only", {"   "}, "", "", true},
    {"several blank arguments", {" ", ""}, "", "", true},
    {"a tab is not blank", {"\t"}, "\t", "\t", false},
    {"leading spaces dropped", {"  demo.zip"}, "DEMO.ZIP", "demo.zip", false},
    {"trailing spaces kept", {"demo.zip  "}, "DEMO.ZIP  ", "demo.zip", false},
    {"arguments joined by one space", {"a.b", "c"}, "A.B C", "a.b c", false},
    {"only a-z raised", {"a\x81\xE9z{`@["}, "A\x81\xE9Z{`@[", "a\x81\xE9z{`@[", false},
    {"a carriage return is a byte of the name",
     {"demo.zip\rjunk", "more"},
     "DEMO.ZIP\rJUNK MORE",
     "demo.zip\rjunk more",
     false},
    {"a carriage return in a later argument", {"a", "b\rc"}, "A B\rC", "a b\rc", false},
    {"spaces and a carriage return are not blank", {"  \r "}, "\r ", "\r", false},
    {"leading tab kept", {"\tx"}, "\tX", "\tx", false},
};

TEST(CommandLine, TailTable) {
  for (const TailRow& row : kTailRows) {
    std::vector<const char*> argv = {"vorka"};
    for (const std::string& a : row.arguments)
      argv.push_back(a.c_str());
    const std::string tail = rawCommandTail(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(makeCommandText(tail), row.commandText) << row.name;
    EXPECT_EQ(trimmedName(tail), row.typed) << row.name;
    EXPECT_EQ(isBlank(makeCommandText(tail)), row.blank) << row.name;
  }
}

}  // namespace
}  // namespace vorka
