// The whole program on a fake system: what it prints, the status it ends
// with, and what it asked of the system.
#include "vorka/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "support/expected_text.h"
#include "support/run_with_fake.h"

namespace vorka {
namespace {

using testing::expectedPreamble;
using testing::expectedReport;
using testing::FakeFile;
using testing::FakeSystem;
using testing::header;
using testing::kExpectedUsagePanel;
using testing::runWithFake;

// Arguments that hold nothing but spaces count as no arguments, even when there are two of them.
TEST(Program, UsagePanel) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"   "}, {" ", " "}}) {
    SCOPED_TRACE(::testing::Message() << arguments.size() << " arguments");
    FakeSystem system;
    EXPECT_EQ(runWithFake(system, arguments), 0);
    EXPECT_EQ(system.output, kExpectedUsagePanel);
    // Three lines of 79 bytes: 75 characters between two border characters, then CR LF. Redirected
    // output keeps each character as one byte.
    EXPECT_EQ(system.output.size(), 237u);
    // Nothing is looked up, opened or read, and the output is one write.
    EXPECT_EQ(system.calls, (std::vector<std::string>{"write", "exit 0"}));
  }
}

// The same panel in console mode. Each line starts with foreground and background, because the
// reset before the last line end cleared both; within a line only the foreground changes. Border,
// sharp s and degree signs come out as UTF-8.
TEST(Program, UsagePanelIsColouredOnATerminal) {
  FakeSystem system;
  system.outputToTerminal(80);
  EXPECT_EQ(runWithFake(system, {}), 0);
  const std::string expected =
      "\x1b[?25l"
      "\x1b[34;40m\u2502\x1b[94mVoRkA Version .96\u00DF"
      "eta .. Archive format checker .. Release Date: 05\u00B0"
      "02\u00B0"
      "1993\x1b[34m\u2502\x1b[0m\r\n"
      "\x1b[94;40m\u2502\x1b[35mCommand Syntax Is:\x1b[94m" +
      std::string(57, ' ') +
      "\u2502\x1b[0m\r\n"
      "\x1b[96;40m\u2502\x1b[95mVORKA <FileName>  \x1b[96m" +
      std::string(57, ' ') + "\u2502\x1b[0m\r\n\x1b[?25h";
  EXPECT_EQ(system.output, expected);
}

TEST(Program, DumbTerminalAndNoColorSendNoEscape) {
  // On a terminal, TERM=dumb and NO_COLOR set and not empty each leave out
  // every escape sequence; NO_COLOR set empty changes nothing. The text is
  // the same either way.
  const struct {
    const char* name;
    std::optional<std::string> term;
    std::optional<std::string> noColor;
    bool escapes;
  } rows[] = {
      {"TERM=xterm", "xterm", std::nullopt, true},
      {"TERM=dumb", "dumb", std::nullopt, false},
      {"NO_COLOR=1", "xterm", "1", false},
      {"NO_COLOR empty", "xterm", "", true},
  };
  for (const auto& row : rows) {
    FakeSystem system;
    system.outputToTerminal(80);
    system.term = row.term;
    system.noColor = row.noColor;
    EXPECT_EQ(runWithFake(system, {}), 0) << row.name;
    EXPECT_EQ(system.output.find('\x1b') != std::string::npos, row.escapes) << row.name;
    // An empty output would hold no escapes either, so the text is looked for as well.
    EXPECT_NE(system.output.find("VORKA <FileName>"), std::string::npos) << row.name;
  }
}

// Bytes is the content of the whole file, and status is the program's exit status, which differs
// for each kind of archive.
struct VerdictRow {
  const char* name;
  std::string bytes;
  int status;
  std::string output;
};

// The name as shown: the tests type it in lower case and the program prints it in upper case.
const std::string kName = "DEMO.ZIP";

// The fifth byte of a ZIP header decides between the two ZIP verdicts: 14 hex, which is 20, and
// above give 2.00 or higher, while 13 hex, 19, gives 1.10 or lower. Three bytes of a ZIP signature
// are enough for a ZIP verdict, and without a version byte it is the lower one. The string for ELF
// is split after 7F because E is a hex digit and would be read as part of the escape.
const VerdictRow kVerdictRows[] = {
    {"Z2", header("PK\x03\x04\x14"), 0, "PkZip 2.00 Or higher .ZIP'ed DEMO.ZIP\r\n"},
    {"Z2 for zip64", header("PK\x03\x04\x2D"), 0, "PkZip 2.00 Or higher .ZIP'ed DEMO.ZIP\r\n"},
    {"Z1", header("PK\x03\x04\x0A"), 1, "PkZip 1.10 Or lower .ZIP'ed DEMO.ZIP\r\n"},
    {"Z1 at version 19", header("PK\x03\x04\x13"), 1, "PkZip 1.10 Or lower .ZIP'ed DEMO.ZIP\r\n"},
    {"LZH", header("\x24\x1A-lh5-"), 10, expectedPreamble(kName) + "LHArc (.LZH)\r\n"},
    {"ARJ", header("\x60\xEA"), 11, expectedPreamble(kName) + "ARJ 2.xx (.ARJ)\r\n"},
    {"PKA", header("\x1A\x08xxxxxxxxxx$$$\x83"), 12, expectedPreamble(kName) + "PkWare's .ARC\r\n"},
    {"A6", header("\x1A\x08"), 13, expectedPreamble(kName) + "ARC Version 6.0 .ARC File\r\n"},
    {"UNK",
     header("\x7F"
            "ELF"),
     98, expectedPreamble(kName) + "UnKnown!!\r\n"},
    {"an empty file", "", 98, expectedPreamble(kName) + "UnKnown!!\r\n"},
    {"a short zip", "PK\x03", 1, "PkZip 1.10 Or lower .ZIP'ed DEMO.ZIP\r\n"},
};

TEST(Program, VerdictTable) {
  for (const VerdictRow& row : kVerdictRows) {
    FakeSystem system;
    // The file has the same name in each row, so the verdict can come only from its bytes and not
    // from the extension.
    system.files["demo.zip"] = FakeFile{row.bytes};
    EXPECT_EQ(runWithFake(system, {"demo.zip"}), row.status) << row.name;
    EXPECT_EQ(system.output, row.output) << row.name;
  }
}

TEST(Program, ReadsAtMost45BytesInPieces) {
  FakeSystem system;
  FakeFile file{header("\x60\xEA") + std::string(1000, 'z')};
  // Each read asks for what is still wanted: 45, then 45 - 1 = 44, 44 - 2 = 42 and 42 - 10 = 32.
  // The first piece also splits the two signature bytes, so the verdict needs the pieces joined.
  // The rest of the file, about a thousand bytes, is not asked for.
  file.pieces = {1, 2, 10};
  system.files["demo.arj"] = file;
  EXPECT_EQ(runWithFake(system, {"demo.arj"}), 11);
  EXPECT_EQ(system.calls, (std::vector<std::string>{"getcwd", "open demo.arj", "read 45", "read 44",
                                                    "read 42", "read 32", "write", "exit 11"}));
}

// Two forms of one name are in play. The file is opened without the outer spaces and with a slash
// for the backslash; the name shown is in upper case, keeps the backslash and the trailing spaces,
// and drops the leading ones.
TEST(Program, OpensTheNameAsTypedAndShowsCommandText) {
  FakeSystem system;
  system.files["Sub/Demo.Zip"] = FakeFile{header("PK\x03\x04\x14")};
  system.directories.insert("/data/Sub");
  EXPECT_EQ(runWithFake(system, {"  Sub\\Demo.Zip  "}), 0);
  EXPECT_EQ(system.output, "PkZip 2.00 Or higher .ZIP'ed SUB\\DEMO.ZIP  \r\n");
  EXPECT_NE(std::find(system.calls.begin(), system.calls.end(), "open Sub/Demo.Zip"),
            system.calls.end());
}

TEST(Program, TrailingSpacesAreEchoed) {
  FakeSystem system;
  system.files["x.bin"] = FakeFile{header("\x1A\x08")};
  EXPECT_EQ(runWithFake(system, {"x.bin  "}), 13);
  EXPECT_EQ(system.output, expectedPreamble("X.BIN  ") + "ARC Version 6.0 .ARC File\r\n");
}

// A file that is not there is an ordinary result with its own status, 99, and a single line of
// output, without the bells and the error report that go with 255.
TEST(Program, MissingFile) {
  FakeSystem system;
  EXPECT_EQ(runWithFake(system, {"demo.zip  "}), 99);
  EXPECT_EQ(system.output, "Unable to find DEMO.ZIP  \r\n");
}

// The words before the name take 29 columns, so 29 + 51 = 80 fits and 29 + 52 = 81 does not. A
// name of 90 bytes is past the width on its own line, so the line end after it breaks once more.
// With 75 letters, " Is N" fills the line to 80 and the next item, which starts with "ot", goes
// below. At width 30, "File Format Is: ARJ 2.xx (.ARJ" is exactly 30 long and the closing bracket
// moves down.
TEST(Program, LongNamesBreakByTheFitRule) {
  const std::string name51(47, 'N'), name52(48, 'N');  // with ".ZIP": 51 and 52 bytes
  const struct {
    const char* name;
    std::string typed;
    std::string bytes;
    int columns;
    std::string output;
  } rows[] = {
      {"51 bytes stay on the zip line", name51 + ".zip", header("PK\x03\x04\x14"), 80,
       "PkZip 2.00 Or higher .ZIP'ed " + name51 + ".ZIP\r\n"},
      {"52 bytes go to the next line", name52 + ".zip", header("PK\x03\x04\x14"), 80,
       "PkZip 2.00 Or higher .ZIP'ed \r\n" + name52 + ".ZIP\r\n"},
      {"a name wider than the line ends with two line ends", std::string(90, 'l'),
       header("PK\x03\x04\x14"), 80,
       "PkZip 2.00 Or higher .ZIP'ed \r\n" + std::string(90, 'L') + "\r\n\r\n"},
      {"the preamble breaks too", std::string(75, 'a'), header("\x60\xEA"), 80,
       std::string(75, 'A') +
           " Is N\r\not A PKZIP'ed file!\r\nFile Format Is: ARJ 2.xx (.ARJ)\r\n"},
      {"the controlling terminal's width counts", std::string(20, 'a'), header("\x60\xEA"), 30,
       std::string(20, 'A') +
           " Is Not \r\nA PKZIP'ed file!\r\nFile Format Is: ARJ 2.xx (.ARJ\r\n)\r\n"},
  };
  for (const auto& row : rows) {
    FakeSystem system;
    // The output is redirected in this test, so the width does not come from standard output.
    system.controllingColumns = row.columns;
    system.files[row.typed] = FakeFile{row.bytes};
    runWithFake(system, {row.typed});
    EXPECT_EQ(system.output, row.output) << row.name;
  }
}

// "Unable to find " takes 15 columns, and 15 + 70 = 85 is past 80, so the name starts a line of
// its own.
TEST(Program, MissingFileLineBreaksForA70ByteName) {
  FakeSystem system;
  const std::string name(70, 'm');
  EXPECT_EQ(runWithFake(system, {name}), 99);
  EXPECT_EQ(system.output, "Unable to find \r\n" + std::string(70, 'M') + "\r\n");
}

// The kernel's answers and the error numbers they give.
struct KernelRow {
  const char* name;
  FakeFile file;
  // The number printed in the error report, not the exit status.
  int number;
};

// Makes a file whose open fails with the given error, so the read is not reached.
FakeFile refusedOpen(int error) {
  FakeFile file;
  file.openError = error;
  return file;
}

// Makes a file that opens and then fails to read. The kind counts because one error can give two
// numbers: EAGAIN gives 70 on a regular file and 57 on a character device.
FakeFile refusedRead(int error, FileKind kind = FileKind::Regular) {
  FakeFile file;
  file.readError = error;
  file.kind = kind;
  return file;
}

// The step that failed counts too: ENOMEM gives 7 from an open and 14 from a read. The last row
// sets no error at all; being a directory is enough for 75. ENOMEDIUM and EMEDIUMTYPE are Linux
// error numbers, so the table needs a system that defines them.
const KernelRow kKernelRows[] = {
    {"open: not a directory", refusedOpen(ENOTDIR), 76},
    {"open: symbolic link loop", refusedOpen(ELOOP), 76},
    {"open: access", refusedOpen(EACCES), 75},
    {"open: permission", refusedOpen(EPERM), 75},
    {"open: busy", refusedOpen(EBUSY), 70},
    {"open: text file busy", refusedOpen(ETXTBSY), 70},
    {"open: lease held", refusedOpen(EWOULDBLOCK), 70},
    {"open: read-only file system", refusedOpen(EROFS), 70},
    {"open: no such device or address", refusedOpen(ENXIO), 68},
    {"open: no such device", refusedOpen(ENODEV), 68},
    {"open: no medium", refusedOpen(ENOMEDIUM), 71},
    {"open: wrong medium", refusedOpen(EMEDIUMTYPE), 72},
    {"open: input/output error", refusedOpen(EIO), 57},
    {"open: out of memory", refusedOpen(ENOMEM), 7},
    {"open: name too long", refusedOpen(ENAMETOOLONG), 64},
    {"open: too many open files", refusedOpen(EMFILE), 75},
    {"open: file table full", refusedOpen(ENFILE), 75},
    {"open: anything else", refusedOpen(EOVERFLOW), 75},
    {"read: out of memory", refusedRead(ENOMEM), 14},
    {"read: no such device", refusedRead(ENXIO), 68},
    {"read: no device", refusedRead(ENODEV, FileKind::CharacterDevice), 68},
    {"read: no medium", refusedRead(ENOMEDIUM), 71},
    {"read: wrong medium", refusedRead(EMEDIUMTYPE), 72},
    {"read: input/output error", refusedRead(EIO), 57},
    {"read: lock held on a file", refusedRead(EAGAIN), 70},
    {"read: lock held on a device", refusedRead(EAGAIN, FileKind::CharacterDevice), 57},
    {"read: a directory", refusedRead(EISDIR), 75},
    {"read: anything else on a file", refusedRead(EINVAL), 75},
    {"read: anything else on a device", refusedRead(EINVAL, FileKind::CharacterDevice), 57},
    {"a directory", FakeFile{"", FileKind::Directory}, 75},
};

TEST(Program, KernelAnswerTable) {
  for (const KernelRow& row : kKernelRows) {
    FakeSystem system;
    system.files["the.file"] = row.file;
    // The status is 255 whatever the number, so a script that calls the program can tell these
    // failures apart only by the text.
    EXPECT_EQ(runWithFake(system, {"the.file"}), 255) << row.name;
    EXPECT_EQ(system.output, expectedReport(row.number)) << row.name;
  }
}

// The directory part decides between the two results: if it exists, the file is merely not found
// and the status is 99; if it does not, error 76 is reported with 255. A slash at the end does not
// make the last name a directory part, so "/data/gone/" is looked for in "/data".
TEST(Program, MissingFileOrMissingDirectory) {
  const struct {
    const char* name;
    std::string typed;
    int status;
    std::string output;
  } rows[] = {
      {"missing in the current directory", "gone.zip", 99, "Unable to find GONE.ZIP\r\n"},
      {"missing in an existing directory", "/data/gone.zip", 99,
       "Unable to find /DATA/GONE.ZIP\r\n"},
      {"missing directory part", "nodir/gone.zip", 255, expectedReport(76)},
      {"missing absolute directory", "/nodir/gone.zip", 255, expectedReport(76)},
      {"trailing slash", "/data/gone/", 99, "Unable to find /DATA/GONE/\r\n"},
  };
  for (const auto& row : rows) {
    FakeSystem system;
    EXPECT_EQ(runWithFake(system, {row.typed}), row.status) << row.name;
    EXPECT_EQ(system.output, row.output) << row.name;
  }
}

TEST(Program, NameCheckFailuresAreTrapped) {
  for (const char* name : {"\t", "DEMO*.ZIP", "A+B.ZIP", "A;B", ".profile", "PIPE:", "LPT1:"}) {
    SCOPED_TRACE(name);
    FakeSystem system;
    EXPECT_EQ(runWithFake(system, {name}), 255) << name;
    // Eight characters are compared: two bells and the six of "Error!".
    EXPECT_EQ(system.output.substr(0, 8), "\a\aError!") << name;
    // rfind with position 0 is a test for a prefix, so it matches a call that begins with "open"
    // whatever name follows.
    EXPECT_TRUE(std::none_of(system.calls.begin(), system.calls.end(),
                             [](const std::string& call) { return call.rfind("open", 0) == 0; }))
        << name << ": a refused name is never opened";
  }
}

TEST(Program, AnItemLargerThanTheOutputBufferComesInItsPlace) {
  // The name shown, trailing spaces and all, is larger than the output
  // buffer: the words before it are written first.
  FakeSystem system;
  system.files["x.zip"] = FakeFile{header("PK\x03\x04\x14")};
  EXPECT_EQ(runWithFake(system, {"x.zip" + std::string(9000, ' ')}), 0);
  // Compared inside EXPECT_TRUE so that a failure prints 40 characters and not two strings of
  // 9,000. The name is 5 + 9000 columns wide, which explains the break before it and the second
  // line end after it.
  EXPECT_TRUE(system.output ==
              "PkZip 2.00 Or higher .ZIP'ed \r\nX.ZIP" + std::string(9000, ' ') + "\r\n\r\n")
      << system.output.substr(0, 40);
}

TEST(Program, ConsoleOutputLongerThanTheOutputBuffer) {
  // 4,000 bytes that each show as a three-byte character, and the line ends
  // between them: more than the output buffer holds, so it is written in
  // several pieces, all of them, in order.
  const std::string name(4000, '\xB0');
  std::string glyphs;
  for (std::size_t i = 0; i < name.size(); ++i)
    glyphs += "\u2591";
  FakeSystem system;
  system.outputToTerminal(80);
  EXPECT_EQ(runWithFake(system, {name}), 99);
  // More than one write shows that the buffer did fill up and was emptied on the way.
  EXPECT_GT(std::count(system.calls.begin(), system.calls.end(), "write"), 1);
  std::string shown;
  // Takes out the escape sequences and line ends, so that the text can be compared as one piece
  // without spelling out each wrap at 80 columns. A sequence ends at its first m, l or h.
  for (std::size_t at = 0; at < system.output.size();) {
    if (system.output[at] == '\x1b') {
      at = system.output.find_first_of("mlh", at) + 1;  // a colour or cursor sequence
    } else if (system.output.compare(at, 2, "\r\n") == 0) {
      at += 2;
    } else {
      shown += system.output[at++];
    }
  }
  EXPECT_TRUE(shown == "Unable to find " + glyphs) << "shown: " << shown.size() << " bytes";
}

TEST(Program, TheFileOfTheExactNameIsExamined) {
  // The file of the exact name is examined when there is one; otherwise
  // the name without the spaces at its ends, backslashes as slashes. The
  // name shown is always commandText. Names holding "zip" are ZIP archives,
  // the others ARJ archives.
  const struct {
    const char* name;
    std::string typed;
    // The files that exist for this row; with an empty list nothing can be found and the status is
    // 99. The row " s\zip" finds " s/zip", so a backslash can be read as a slash while the space
    // in front is kept.
    std::vector<std::string> files;
    int status;
    std::string output;
  } rows[] = {
      {"both there: the exact name",
       " x.zip",
       {" x.zip", "x.arj"},
       0,
       "PkZip 2.00 Or higher .ZIP'ed X.ZIP\r\n"},
      {"only the exact name", "x.zip ", {"x.zip "}, 0, "PkZip 2.00 Or higher .ZIP'ed X.ZIP \r\n"},
      {"only the trimmed name",
       "  x.arj  ",
       {"x.arj"},
       11,
       expectedPreamble("X.ARJ  ") + "ARJ 2.xx (.ARJ)\r\n"},
      {"neither", " x.zip", {}, 99, "Unable to find X.ZIP\r\n"},
      {"a backslash kept: the file of that name",
       "s\\zip",
       {"s\\zip", "s/arj"},
       0,
       "PkZip 2.00 Or higher .ZIP'ed S\\ZIP\r\n"},
      {"a backslash as a slash",
       "s\\arj",
       {"s/arj"},
       11,
       expectedPreamble("S\\ARJ") + "ARJ 2.xx (.ARJ)\r\n"},
      {"spaces kept, a backslash as a slash",
       " s\\zip",
       {" s/zip", "s/arj"},
       0,
       "PkZip 2.00 Or higher .ZIP'ed S\\ZIP\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    for (const std::string& file : row.files) {
      // Where a row has two files, one is a ZIP and the other an ARJ archive, so the status and
      // the verdict tell which of them was opened.
      const bool zip = file.find("zip") != std::string::npos;
      system.files[file] = FakeFile{header(zip ? "PK\x03\x04\x14" : "\x60\xEA")};
    }
    EXPECT_EQ(runWithFake(system, {row.typed}), row.status);
    EXPECT_EQ(system.output, row.output);
  }
}

TEST(Program, ANameWithoutSpacesAtItsEndsIsNotLookedUpTwice) {
  FakeSystem system;
  system.files["x.zip"] = FakeFile{header("PK\x03\x04\x14")};
  EXPECT_EQ(runWithFake(system, {"x.zip"}), 0);
  // The whole list is compared, so a second open or a further read would fail the test.
  EXPECT_EQ(system.calls,
            (std::vector<std::string>{"getcwd", "open x.zip", "read 45", "write", "exit 0"}));
}

// The bells go out ahead of the sequence that hides the cursor, which waits for the first text.
// Codes 91 and 93 are colours 12 and 14, and the error is 76 because the directory part of the
// name does not exist.
TEST(Program, ErrorReportOnATerminal) {
  FakeSystem system;
  system.outputToTerminal(80);
  EXPECT_EQ(runWithFake(system, {"nodir/x"}), 255);
  EXPECT_EQ(system.output,
            "\a\a\x1b[?25l\x1b[91;40mError!\x1b[0m\r\n"
            "\x1b[93;40mError Info: Error #  76 At Line:  0 \x1b[0m\r\n\x1b[?25h");
}

}  // namespace
}  // namespace vorka
