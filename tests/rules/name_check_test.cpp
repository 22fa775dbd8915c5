/*
 * Checks which typed names are refused before a file is opened, with which error number, and for
 * what reason. The name tests go through nameCheckFailure, which runs the whole examination
 * against a fake system and keeps only the failures of the name check. One table fixes the error
 * numbers, a second the rule, part and byte reported, and a third when a serial port is asked
 * about; the last test calls the settings parser directly. The long paths that try the length
 * limit are built by helpers, which count on the default current directory "/data".
 */
#include "rules/name_check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "examine/examination.h"
#include "failures/run_time_error.h"
#include "rules/serial_settings.h"
#include "support/fake_system.h"

namespace vorka {
namespace {

using testing::FakeSystem;

// The failure of the name check on typed, as vorka's examination of the
// command tail typed meets it (the device words, then the rest of the check
// on the name to open); none when the name passes it, whatever the open
// that follows gives.
std::optional<RunTimeError> nameCheckFailure(FakeSystem& system, const std::string& typed) {
  OpenFile file(system);
  const Outcome outcome = examineName(system, typed, file);
  if (outcome.kind != OutcomeKind::Failure) return std::nullopt;
  // A relative name can also fail for want of a current directory, which the table expects as 68
  // even for "a+b", so that site counts as part of the check. A failure raised at another site
  // means that the name itself passed.
  if (outcome.failure.site != RaiseSite::NameCheck &&
      outcome.failure.site != RaiseSite::CurrentDirectory) {
    return std::nullopt;
  }
  // The refusal's part points into typed, not into the outcome, so it outlives this function but
  // not the caller's string. Passing a temporary and reading the part afterwards would leave it
  // dangling.
  return outcome.failure;
}

struct Row {
  const char* name;
  std::string typed;
  int expected;  // 0: the name passes
  // relativeOfLength counts on the five bytes of this default; a change here must be made there
  // too.
  std::string cwd = "/data";
  // The errno value set for the current directory, 0 for none. The rows use ENOENT for a missing
  // directory and ERANGE for one too long to be had, and both expect 68, while a directory that is
  // had but makes too long a path expects 64.
  int cwdError = 0;
};

// It has no dot or refused byte, so only the length of a path built from it can fail. It stands
// before the constants made from it because objects at namespace scope are initialised in the
// order they are defined.
const std::string kLongPart(200, 'n');

// A current directory of 25 parts, 5025 bytes, and the way up from it.
std::string deepDirectory() {
  std::string path;
  for (int i = 0; i < 25; ++i)
    path += "/" + kLongPart;
  return path;
}
const std::string kDeepDirectory = deepDirectory();
std::string upToTheTop() {
  std::string ups;
  for (int i = 0; i < 25; ++i)
    ups += "../";
  return ups;
}
// One "../" for each of the 25 parts of kDeepDirectory ends exactly at the root, so "t/demo.zip"
// after it makes a short path that passes. A single "../" still leaves 24 parts, 4824 bytes,
// before the name is added.
const std::string kUpToTheTop = upToTheTop();

// A relative name that makes a path of exactly length bytes from "/data".
std::string relativeOfLength(std::size_t length) {
  std::string name;
  std::size_t built = 5;  // "/data"
  // Each turn adds a slash and 200 bytes. The loop stops while at least one byte is left for the
  // last slash, and leaves at most 200 for the last part. For 4095, twenty turns bring built from
  // 5 to 4025.
  while (built + 1 + 200 < length) {
    name += kLongPart + "/";
    built += 201;
  }
  // The last slash takes the one byte subtracted here: for 4095 the part has 4095 - 4025 - 1 = 69
  // bytes. A length below 6 would wrap round to a huge count.
  name += std::string(length - built - 1, 'e');
  return name;
}

const Row kRows[] = {
    // Device words, before anything else.
    {"LPT1: is a device", "LPT1:", 54},
    {"device word in lower case", "lpt2:", 54},
    {"KYBD: with anything after the colon", "KYBD:X", 54},
    {"SCRN:", "scrn:", 54},
    {"CONS:", "CONS:abc/def", 54},
    {"LPT3:", "LPT3:", 54},
    {"PIPE: is unavailable", "PIPE:", 68},
    {"a device word wins over a bad part", "LPT1:\t", 54},
    {"a device word wins over a missing cwd", "LPT1:", 54, "", ENOENT},
    {"four letters without a colon are a file", "LPT1", 0},
    {"a device word and longer name", "LPT12:", 64},
    {"COM1 with unreadable settings", "COM1:fast", 64},
    {"COM2 on a machine without it", "COM2:", 68},
    // Relative names start from the current directory.
    {"plain relative name", "demo.zip", 0},
    {"no current directory", "demo.zip", 68, "", ENOENT},
    {"no current directory wins over a bad part", "a+b", 68, "", ENOENT},
    {"a current directory not to be had for its length", "demo.zip", 68, "", ERANGE},
    {"a current directory over the limit", "demo.zip", 64, kDeepDirectory},
    {"dot dots out of a directory over the limit", kUpToTheTop + "t/demo.zip", 0, kDeepDirectory},
    {"dot dots that leave the path over the limit", "../x", 64, kDeepDirectory},
    {"absolute name needs no current directory", "/tmp/demo.zip", 0, "", ENOENT},
    {"the current directory's own parts are not checked", "demo.zip", 0, "/home/u/.config/a.b.c"},
    // The part rules.
    {"a tab", "\t", 64},
    {"the last control byte, 0x1F", "de\x1Fmo", 64},
    {"a carriage return", "notes\r", 64},
    {"a space, the first byte that passes", "de mo", 0},
    {"a control byte inside", "de\x01mo", 64},
    {"double quote", "a\"b", 64},
    {"plus", "A+B.ZIP", 64},
    {"comma", "a,b", 64},
    {"colon", "a:b", 64},
    {"semicolon", "A;B", 64},
    {"less-than", "a<b", 64},
    {"equals", "a=b", 64},
    {"greater-than", "a>b", 64},
    {"brackets", "a[1]", 64},
    {"vertical bar", "a|b", 64},
    {"a bad byte in a directory part", "a|b/demo.zip", 64},
    {"bytes from 0x7F up pass", "\x7F\x80\xE9\xFF", 0},
    {"a leading dot", ".PROFILE", 64},
    {"three dots", "...", 64},
    {"a leading dot in a directory", "/tmp/.cache/x", 64},
    {"a second dot", "demo.tar.gz", 64},
    {"one dot in each part", "a.b/c.d", 0},
    {"a long part with a dot", "LONGNAME1.ZIP", 0},
    {"a long part without one", "ABCDEFGHIJ", 0},
    {"dot parts pass", "./x/../y", 0},
    {"dot dot at the top", "/..", 64},
    {"dot dot after the top", "/tmp/../../x", 64},
    {"dot dot from the current directory", "../../x", 0, "/a/b"},
    {"dot dot past the current directory", "../../../x", 64, "/a/b"},
    {"dot dot at the top from the root", "../x", 64, "/"},
    {"a star in the last part", "DEMO*.ZIP", 64},
    {"a question mark in the last part", "DEMO?", 64},
    {"a star in a directory part passes", "a*/x", 0},
    {"backslashes separate parts", "a\\.b", 64},
    {"mixed separators", "\\tmp/x.y\\z", 0},
    // The length of the built path.
    {"4095 bytes pass", relativeOfLength(4095), 0},
    {"4096 bytes fail", relativeOfLength(4096), 64},
    {"dot dot shortens the path", relativeOfLength(4096) + "/..", 0},
};

// A new fake system for each row keeps one row's directory and error from reaching the next. No
// failure becomes 0, the value that expected uses for a name that passes.
int check(const Row& row) {
  FakeSystem system;
  system.cwd = row.cwd;
  system.cwdError = row.cwdError;
  const std::optional<RunTimeError> failure = nameCheckFailure(system, row.typed);
  return failure ? numberOf(failure->errorNumber) : 0;
}

TEST(NameCheck, RuleTable) {
  for (const Row& row : kRows)
    EXPECT_EQ(check(row), row.expected) << row.name;
}

// Which rule refused a name, and the part it refused: the leftmost part
// that fails, and within it a refused byte before a leading dot, that
// before a second dot, that before a wildcard; then a .. above the top,
// then the length.
TEST(NameCheck, RefusalTable) {
  const struct {
    const char* name;
    std::string typed;
    NameRule rule;
    std::string part;
    // It stays 0 for rules that blame no single byte, such as a hidden file or a second dot.
    unsigned char character = 0;
    // It decides where a relative name climbs past the root. From "/a/b", "./../y/../../../x" goes
    // from depth 2 to 1, up to 2 at y, then 1 and 0, and the next dot dot fails; the part reported
    // is the name up to and including it.
    std::string cwd = "/data";
  } rows[] = {
      {"a control byte", "de\x01mo", NameRule::ControlCharacter, "de\x01mo", 0x01},
      {"the last control byte", "a/x\x1F", NameRule::ControlCharacter, "x\x1F", 0x1F},
      {"a NUL byte is a rule of its own", std::string("a\0b", 3), NameRule::NulByte,
       std::string("a\0b", 3)},
      {"a comma in a directory part", "x/a,b/c.zip", NameRule::RefusedCharacter, "a,b", ','},
      {"the first refused byte of the part", "a;b+c", NameRule::RefusedCharacter, "a;b+c", ';'},
      {"a double quote", "q\"", NameRule::RefusedCharacter, "q\"", '"'},
      {"a hidden directory", "/srv/.cache/x", NameRule::HiddenDirectory, ".cache"},
      {"a hidden last part", ".PROFILE", NameRule::HiddenFile, ".PROFILE"},
      {"a hidden part before a trailing slash is a directory", ".git/", NameRule::HiddenDirectory,
       ".git"},
      {"three dots are hidden", "...", NameRule::HiddenFile, "..."},
      {"two dots", "sub/backup.2024.zip", NameRule::TwoDots, "backup.2024.zip"},
      {"a wildcard", "DEMO*.ZIP", NameRule::Wildcard, "DEMO*.ZIP", '*'},
      {"the first wildcard of the part", "a?b*", NameRule::Wildcard, "a?b*", '?'},
      {"backslashes separate parts", "a\\.b", NameRule::HiddenFile, ".b"},
      {"the leftmost failing part", "d/.git/a.b.c/x,y", NameRule::HiddenDirectory, ".git"},
      {"a refused byte before a leading dot", ".a,b", NameRule::RefusedCharacter, ".a,b", ','},
      {"a comma before a tab: the first byte refused", "a,\tb", NameRule::RefusedCharacter, "a,\tb",
       ','},
      {"a leading dot before a second dot", ".a.b", NameRule::HiddenFile, ".a.b"},
      {"a second dot before a wildcard", "a.b.c*", NameRule::TwoDots, "a.b.c*"},
      {"a part rule before the top", "/../a,b", NameRule::RefusedCharacter, "a,b", ','},
      {"dot dot at the top", "/..", NameRule::AboveTheTop, "/.."},
      {"the first dot dot above the top", "/srv/../../x/..", NameRule::AboveTheTop, "/srv/../.."},
      {"dot dot past the current directory", "./../y/../../../x", NameRule::AboveTheTop,
       "./../y/../../..", 0, "/a/b"},
      {"a path over the limit: the whole name", relativeOfLength(4096), NameRule::PathTooLong,
       relativeOfLength(4096)},
      {"serial port settings that cannot be read", "COM1:fast", NameRule::SerialSettings, "fast"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    system.cwd = row.cwd;
    const std::optional<RunTimeError> failure = nameCheckFailure(system, row.typed);
    // The lines below dereference the optional, so an empty one must end the test here; the rows
    // after it are then not run.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->errorNumber, ErrorNumber::BadFileName);
    EXPECT_EQ(failure->site, RaiseSite::NameCheck);
    EXPECT_EQ(failure->systemError, 0);
    const NameRefusal& refusal = failure->refusal;
    EXPECT_EQ(refusal.rule, row.rule);
    EXPECT_EQ(std::string(refusal.part), row.part);
    EXPECT_EQ(refusal.character, row.character);
    // The part is the name's own bytes, not a copy.
    EXPECT_GE(refusal.part.data(), row.typed.data());
    EXPECT_LE(refusal.part.data() + refusal.part.size(), row.typed.data() + row.typed.size());
    // The built path's length is reported for the length rule alone. It is the 4096 bytes of
    // "/data", a slash and the name, not the length of the name as typed.
    EXPECT_EQ(refusal.pathLength, row.rule == NameRule::PathTooLong ? 4096u : 0u);
  }
}

// Guards the arithmetic of relativeOfLength, on which the rows at the limit rest: "/data", a slash
// and 4089 bytes of name.
TEST(NameCheck, LengthOfTheFixtures) { EXPECT_EQ(5 + 1 + relativeOfLength(4095).size(), 4095u); }

TEST(NameCheck, SerialPortIsAskedOnlyForGoodSettings) {
  const struct {
    const char* name;
    std::string typed;
    SerialPortAnswer port;
    int expected;
    bool asked;
  } rows[] = {
      {"port with a UART", "COM1:9600,N,8,1", {true, true}, 54, true},
      {"device without a UART", "COM1:", {true, false}, 68, true},
      {"no device", "com2:", {false, false}, 68, true},
      {"bad settings are not asked about", "COM1:9600,X", {true, true}, 64, false},
  };
  for (const auto& row : rows) {
    FakeSystem system;
    // Both ports give the same answer, so a row can name COM1 or COM2 without saying which entry
    // it needs.
    system.ports[0] = system.ports[1] = row.port;
    const std::optional<RunTimeError> failure = nameCheckFailure(system, row.typed);
    const int number = failure ? numberOf(failure->errorNumber) : 0;
    EXPECT_EQ(number, row.expected) << row.name;
    // With 0 as its position, rfind looks only at the start of the string, so this asks whether
    // the first recorded call begins with "serial". The check for an empty list must come first,
    // as bad settings may leave no call at all.
    const bool asked = !system.calls.empty() && system.calls[0].rfind("serial", 0) == 0;
    EXPECT_EQ(asked, row.asked) << row.name;
  }
}

// The settings are the text after the colon of a COM name. Fields may be left empty, as in ",,,",
// but one that is present must be well formed: "9601" fails where "9600" passes, and a space
// before a comma is refused.
TEST(SerialSettings, SyntaxTable) {
  const struct {
    const char* settings;
    bool valid;
  } rows[] = {
      {"", true},
      {"9600", true},
      {"9600,N,8,1", true},
      {"300,e,7,1.5", true},
      {"115200,O,5,2,RS,CS,DS500,CD0,LF,PE,OP65535,RB256,TB512,ASC,BIN", true},
      {",,,", true},
      {",M", true},
      {",,,,rs,cs10", true},
      {"9601", false},
      {"fast", false},
      {"9600,X", false},
      {"9600,N,9", false},
      {"9600,N,8,3", false},
      {"9600,N,8,1,XX", false},
      {"9600,N,8,1,CS123456", false},
      {"9600,N,8,1,CSX", false},
      {"9600 ,N", false},
      {"-9600", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(isValidSerialSettings(row.settings), row.valid) << row.settings;
}

}  // namespace
}  // namespace vorka
