// The text of records: the default form's escapes, JSON strings, base64 and
// the record forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "scan/escape_decoding.h"
#include "scan/output/json_text.h"
#include "scan/output/name_escape.h"
#include "scan/output/record_form.h"
#include "scan/record/scan_record.h"
#include "text/printable.h"

namespace vorka {
namespace {

struct EscapeRow {
  const char* name;
  std::string bytes;
  std::string escaped;  // the default form
  std::string json;     // the JSON string, quotes included
};

const EscapeRow kEscapeRows[] = {
    {"plain", "demo.zip", "demo.zip", "\"demo.zip\""},
    {"spaces at both ends", "  a b  ", "  a b  ", "\"  a b  \""},
    {"backslash", "a\\b", "a\\\\b", "\"a\\\\b\""},
    {"quotation mark", "a\"b", "a\"b", "\"a\\\"b\""},
    {"tab and line feed", "a\tb\nc", "a\\tb\\nc", "\"a\\tb\\nc\""},
    {"carriage return", "a\rb", "a\\015b", "\"a\\rb\""},
    {"escape and bell", "\x1b[2J\a", "\\033[2J\\007", "\"\\u001b[2J\\u0007\""},
    {"NUL", std::string("a\0b", 3), "a\\000b", "\"a\\u0000b\""},
    {"DEL", "a\x7f", "a\\177", "\"a\\u007f\""},
    {"two-byte UTF-8", "caf\xc3\xa9", "caf\xc3\xa9", "\"caf\xc3\xa9\""},
    {"four-byte UTF-8", "\xf0\x9f\x93\xa6", "\xf0\x9f\x93\xa6", "\"\xf0\x9f\x93\xa6\""},
    {"C1 control CSI",
     "\xc2\x9b"
     "2J",
     "\\302\\2332J", "\"\\u009b2J\""},
    {"first letter past C1", "\xc2\xa0", "\xc2\xa0", "\"\xc2\xa0\""},
    {"lone byte FF", "a\xff", "a\\377", "\"a\xef\xbf\xbd\""},
    {"stray continuation byte", "\x80", "\\200", "\"\xef\xbf\xbd\""},
    {"overlong slash", "\xc0\xaf", "\\300\\257", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
    {"overlong three bytes", "\xe0\x80\xaf", "\\340\\200\\257",
     "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
    {"surrogate", "\xed\xa0\x80", "\\355\\240\\200", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
    {"past U+10FFFF", "\xf4\x90\x80\x80", "\\364\\220\\200\\200",
     "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
    {"cut short at the end", "a\xe2\x82", "a\\342\\202", "\"a\xef\xbf\xbd\xef\xbf\xbd\""},
    {"cut short by ASCII", "\xe2\x82x", "\\342\\202x", "\"\xef\xbf\xbd\xef\xbf\xbdx\""},
    // Valid UTF-8 of characters a terminal would not show as themselves:
    // each byte escaped in the default form, the code point in JSON.
    {"right-to-left override before a reversed extension", "a\xe2\x80\xaegpj.exe",
     "a\\342\\200\\256gpj.exe", "\"a\\u202egpj.exe\""},
    {"isolates U+2066 and U+2069", "\xe2\x81\xa6x\xe2\x81\xa9", "\\342\\201\\246x\\342\\201\\251",
     "\"\\u2066x\\u2069\""},
    {"zero width space",
     "a\xe2\x80\x8b"
     "b",
     "a\\342\\200\\213b", "\"a\\u200bb\""},
    {"line and paragraph separators", "\xe2\x80\xa8\xe2\x80\xa9", "\\342\\200\\250\\342\\200\\251",
     "\"\\u2028\\u2029\""},
    {"byte order mark",
     "\xef\xbb\xbf"
     "a",
     "\\357\\273\\277a", "\"\\ufeffa\""},
    {"soft hyphen", "\xc2\xad", "\\302\\255", "\"\\u00ad\""},
    {"noncharacter U+FDD0", "\xef\xb7\x90", "\\357\\267\\220", "\"\\ufdd0\""},
    {"noncharacter U+FFFE", "\xef\xbf\xbe", "\\357\\277\\276", "\"\\ufffe\""},
    {"noncharacter U+10FFFF, a surrogate pair in JSON", "\xf4\x8f\xbf\xbf", "\\364\\217\\277\\277",
     "\"\\udbff\\udfff\""},
    {"language tag U+E0001, a surrogate pair in JSON", "\xf3\xa0\x80\x81", "\\363\\240\\200\\201",
     "\"\\udb40\\udc01\""},
    // Their printable neighbours are written as they are.
    {"hyphen U+2010", "\xe2\x80\x90", "\xe2\x80\x90", "\"\xe2\x80\x90\""},
    {"replacement character U+FFFD", "\xef\xbf\xbd", "\xef\xbf\xbd", "\"\xef\xbf\xbd\""},
    {"combining acute accent", "e\xcc\x81", "e\xcc\x81", "\"e\xcc\x81\""},
};

// Whether text, valid UTF-8, holds a character that is not printable: a
// byte below 0x20, DEL, or a code point isPrintableCodePoint refuses.
bool holdsUnprintable(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Sequence sequence = utf8SequenceAt(text, at);
    if (sequence.length == 0) return true;
    const char32_t codePoint = sequence.codePoint;
    if (codePoint < 0x20 || codePoint == 0x7F) return true;
    if (codePoint >= 0x80 && !isPrintableCodePoint(codePoint)) return true;
    at += sequence.length;
  }
  return false;
}

TEST(NameEscape, Table) {
  for (const EscapeRow& row : kEscapeRows) {
    std::string escaped;
    appendEscapedName(escaped, row.bytes);
    EXPECT_EQ(escaped, row.escaped) << row.name;
    EXPECT_EQ(testing::unescapeName(escaped), row.bytes) << row.name;
    // One line of valid UTF-8 with no control or other unprintable
    // character in it.
    EXPECT_TRUE(isValidUtf8(escaped)) << row.name;
    EXPECT_FALSE(holdsUnprintable(escaped)) << row.name;
  }
}

TEST(JsonText, StringTable) {
  for (const EscapeRow& row : kEscapeRows) {
    std::string json;
    appendJsonString(json, row.bytes);
    EXPECT_EQ(json, row.json) << row.name;
    EXPECT_FALSE(holdsUnprintable(json)) << row.name;
    // U+FFFD stands for a byte that is not UTF-8, unless the name holds it.
    if (row.bytes.find("\xef\xbf\xbd") == std::string::npos) {
      EXPECT_EQ(isValidUtf8(row.bytes), json.find("\xef\xbf\xbd") == std::string::npos) << row.name;
    }
  }
}

TEST(JsonText, Base64) {
  // The test vectors of RFC 4648, and bytes of every value.
  const std::pair<std::string, std::string> rows[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\x00\x80", 4), "//4AgA=="},
  };
  for (const auto& [bytes, expected] : rows) {
    std::string encoded;
    appendBase64(encoded, bytes);
    EXPECT_EQ(encoded, expected) << bytes;
  }
}

ScanRecord failure(ErrorNumber number) {
  Outcome outcome;
  outcome.kind = OutcomeKind::Failure;
  outcome.failure = RunTimeError{number, RaiseSite::Open};
  return recordOf(outcome);
}

ScanRecord verdict(ArchiveKind id) {
  Outcome outcome;
  outcome.kind = OutcomeKind::Verdict;
  outcome.verdict = id;
  return recordOf(outcome);
}

TEST(ScanRecord, OutcomesTable) {
  Outcome missing;
  missing.kind = OutcomeKind::MissingFile;
  const struct {
    const char* name;
    ScanRecord record;
    int status;
    std::string format;
    bool verdict;
  } rows[] = {
      {"Z2", verdict(ArchiveKind::Zip2), 0, "zip2", true},
      {"Z1", verdict(ArchiveKind::Zip1), 1, "zip1", true},
      {"LZH", verdict(ArchiveKind::Lzh), 10, "lzh", true},
      {"ARJ", verdict(ArchiveKind::Arj), 11, "arj", true},
      {"PKA", verdict(ArchiveKind::Pka), 12, "pka", true},
      {"A6", verdict(ArchiveKind::Arc6), 13, "arc6", true},
      {"UNK", verdict(ArchiveKind::Unknown), 98, "unknown", true},
      {"missing", recordOf(missing), 99, "missing", false},
      {"bad file name", failure(ErrorNumber::BadFileName), 255, "error-64", false},
      {"path not found", failure(ErrorNumber::PathNotFound), 255, "error-76", false},
      {"blank name", usageRecord(), 0, "usage", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.record.status, row.status) << row.name;
    EXPECT_EQ(formatWord(row.record), row.format) << row.name;
    EXPECT_EQ(row.record.verdict, row.verdict) << row.name;
  }
}

// A record of the confirming examination: kind found at offset by basis,
// or nothing confirmed for an empty basis.
ScanRecord confirmed(ArchiveKind kind, std::uint64_t offset, std::string_view basis) {
  Outcome outcome;
  outcome.kind = OutcomeKind::Verdict;
  outcome.verdict = ArchiveKind::Unknown;
  outcome.confirmation = Confirmation{kind, offset, basis};
  return recordOf(outcome, Examination::Confirming);
}

TEST(ScanRecord, FormsTable) {
  const struct {
    const char* name;
    ScanRecord record;
    std::string fileName;
    RecordForm form;
    std::string text;
  } rows[] = {
      {"line", verdict(ArchiveKind::Arj), "a\tb.arj", RecordForm::Lines, "11\tarj\ta\\tb.arj\n"},
      {"line of a failure", failure(ErrorNumber::BadFileName), "a.b.c", RecordForm::Lines,
       "255\terror-64\ta.b.c\n"},
      {"line of a blank name", usageRecord(), "", RecordForm::Lines, "0\tusage\t\n"},
      {"NUL-ended, raw bytes", verdict(ArchiveKind::Zip2), "a\n\xff", RecordForm::Null,
       std::string("0\tzip2\ta\n\xff\0", 11)},
      {"JSON", verdict(ArchiveKind::Unknown), "x \"y\"", RecordForm::Json,
       "{\"name\":\"x \\\"y\\\"\",\"status\":98,\"format\":\"unknown\",\"error\":null,"
       "\"reason\":null,\"extension\":null}\n"},
      {"JSON of a failure: the number and its reason", failure(ErrorNumber::PathNotFound), "d/x",
       RecordForm::Json,
       "{\"name\":\"d/x\",\"status\":255,\"format\":\"error-76\",\"error\":76,"
       "\"reason\":\"a directory on the path not found, or links that loop\","
       "\"extension\":null}\n"},
      {"JSON of a refused name", failure(ErrorNumber::BadFileName), "a.b.c", RecordForm::Json,
       "{\"name\":\"a.b.c\",\"status\":255,\"format\":\"error-64\",\"error\":64,"
       "\"reason\":\"name refused by the file name rules\",\"extension\":null}\n"},
      {"JSON of a missing file", recordOf(Outcome{OutcomeKind::MissingFile}), "gone.zip",
       RecordForm::Json,
       "{\"name\":\"gone.zip\",\"status\":99,\"format\":\"missing\",\"error\":null,"
       "\"reason\":null,\"extension\":null}\n"},
      {"JSON of a name that is not UTF-8", verdict(ArchiveKind::Zip1), "a\xff.zip",
       RecordForm::Json,
       "{\"name\":\"a\xef\xbf\xbd.zip\",\"name_base64\":\"Yf8uemlw\",\"status\":1,"
       "\"format\":\"zip1\",\"error\":null,\"reason\":null,\"extension\":\"agrees\"}\n"},
      {"JSON of an ARJ named as a ZIP", verdict(ArchiveKind::Arj), "GAME.ZIP", RecordForm::Json,
       "{\"name\":\"GAME.ZIP\",\"status\":11,\"format\":\"arj\",\"error\":null,"
       "\"reason\":null,\"extension\":\"differs\"}\n"},
      {"JSON, confirmed behind a stub",
       confirmed(ArchiveKind::Zip2, 1024, "end of central directory"), "SETUP.EXE",
       RecordForm::Json,
       "{\"name\":\"SETUP.EXE\",\"status\":0,\"format\":\"zip2\",\"offset\":1024,"
       "\"basis\":\"end of central "
       "directory\",\"family\":\"archive\",\"error\":null,\"reason\":null,"
       "\"extension\":\"agrees\"}\n"},
      {"JSON, nothing confirmed", confirmed(ArchiveKind::Unknown, 0, ""), "a.arc", RecordForm::Json,
       "{\"name\":\"a.arc\",\"status\":98,\"format\":\"unknown\",\"offset\":null,"
       "\"basis\":null,\"family\":null,\"error\":null,\"reason\":null,\"extension\":\"differs\"}"
       "\n"},
      // CSV: the JSON fields, null an empty field; a field with a comma, a
      // double quote, CR or LF quoted; the name escaped, and guarded by a
      // single quote where a spreadsheet would take it for a formula.
      {"CSV", verdict(ArchiveKind::Zip2), "a.zip", RecordForm::Csv, "a.zip,0,zip2,,,agrees\r\n"},
      {"CSV, a comma and quotes in the name", verdict(ArchiveKind::Arj), "a,\"b\".zip",
       RecordForm::Csv, "\"a,\"\"b\"\".zip\",11,arj,,,differs\r\n"},
      {"CSV, a line feed and a CR in the name", verdict(ArchiveKind::Unknown), "a\nb\r.txt",
       RecordForm::Csv, "a\\nb\\015.txt,98,unknown,,,\r\n"},
      {"CSV, a tab in the name", verdict(ArchiveKind::Lzh), "\ta.lzh", RecordForm::Csv,
       "\\ta.lzh,10,lzh,,,agrees\r\n"},
      {"CSV, a name that is not UTF-8", verdict(ArchiveKind::Zip1), "\xff\xfe.zip", RecordForm::Csv,
       "\\377\\376.zip,1,zip1,,,agrees\r\n"},
      {"CSV, a right-to-left override", verdict(ArchiveKind::Unknown), "a\xe2\x80\xaepiz.exe",
       RecordForm::Csv, "a\\342\\200\\256piz.exe,98,unknown,,,\r\n"},
      {"CSV, a name like a formula", verdict(ArchiveKind::Unknown), "=HYPERLINK(\"x\",\"y\").zip",
       RecordForm::Csv, "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\").zip\",98,unknown,,,differs\r\n"},
      {"CSV, a name that begins with +", verdict(ArchiveKind::Zip2), "+1.zip", RecordForm::Csv,
       "'+1.zip,0,zip2,,,agrees\r\n"},
      {"CSV, a name that begins with -", verdict(ArchiveKind::Zip2), "-old.zip", RecordForm::Csv,
       "'-old.zip,0,zip2,,,agrees\r\n"},
      {"CSV, a name that begins with @", verdict(ArchiveKind::Zip2), "@a.zip", RecordForm::Csv,
       "'@a.zip,0,zip2,,,agrees\r\n"},
      {"CSV, a name that begins with a single quote", verdict(ArchiveKind::Zip2), "'a.zip",
       RecordForm::Csv, "''a.zip,0,zip2,,,agrees\r\n"},
      {"CSV, = inside the name only", verdict(ArchiveKind::Zip2), "a=b.zip", RecordForm::Csv,
       "a=b.zip,0,zip2,,,agrees\r\n"},
      {"CSV of a failure: a reason with commas", failure(ErrorNumber::PathNotFound), "d/x",
       RecordForm::Csv,
       "d/x,255,error-76,76,\"a directory on the path not found, or links that loop\",\r\n"},
      {"CSV of a blank name", usageRecord(), "", RecordForm::Csv, ",0,usage,,,\r\n"},
      {"CSV, confirmed: a basis with a comma",
       confirmed(ArchiveKind::Zip2, 0, "end of central directory, last part"), "set.zip",
       RecordForm::Csv, "set.zip,0,zip2,0,\"end of central directory, last part\",,,agrees\r\n"},
      {"CSV, nothing confirmed", confirmed(ArchiveKind::Unknown, 0, ""), "a.txt", RecordForm::Csv,
       "a.txt,98,unknown,,,,,\r\n"},
  };
  for (const auto& row : rows) {
    std::string text;
    appendRecord(text, row.record, row.fileName, row.form);
    EXPECT_EQ(text, row.text) << row.name;
  }
}

}  // namespace
}  // namespace vorka
