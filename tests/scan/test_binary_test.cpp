// The real vorka-scan binary with --test over archives that real archivers
// made (tests/fixtures/scan-test/README.md: stored members, sound and with
// a byte changed, as the archivers' testers find them; and an encrypted
// member, and methods no build decodes): the records byte for byte with
// one job and with four, the exit status, --only damaged -l, the member
// records, a stream on standard input, and an archive of members too many
// to hold, given back by its worker and walked again in its turn.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scan_process.h"
#include "support/many_member_arj.h"

namespace vorka::e2e {
namespace {

std::string fixtureBytes(const std::string& name) {
  std::ifstream in(std::string(VORKA_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

ScanResult runIn(const std::vector<std::string>& arguments, const std::string& directory) {
  ScanOptionsForRun run;
  run.arguments = arguments;
  run.arguments.insert(run.arguments.begin(), "--no-config");
  run.directory = directory;
  return runScanBinary(run);
}

const std::string kSound = "scan-test/zip-stored.zip";
const std::string kDamagedZip = "scan-test/zip-stored-crc.zip";
const std::string kDamagedArj = "scan-test/arj-stored-crc.arj";
const std::string kHostile = "scan-test/zip-hostile-crc.zip";
const std::string kEncrypted = "deep/zip-encrypted.zip";
const std::string kUnsupported = "members/arc-pk-methods.arc";

TEST(TestBinary, TheRecordsOfEachAnswerByteForByte) {
  const std::vector<std::string> names = {kSound,     kDamagedZip,  kDamagedArj, kHostile,
                                          kEncrypted, kUnsupported, "gone.zip"};
  struct Form {
    const char* option;
    std::string records;
  };
  const Form forms[] = {
      {"--no-progress",
       "1\tzip1\tscan-test/zip-stored.zip\tintact\t-\t-\n"
       "1\tzip1\tscan-test/zip-stored-crc.zip\tdamaged\t"
       "member 1 \"NOTES.TXT\": CRC cff1897c, expected e0048eb8\t-\n"
       "11\tarj\tscan-test/arj-stored-crc.arj\tdamaged\t"
       "member 1 \"NOTES.TXT\": CRC cff1897c, expected e0048eb8\t-\n"
       "1\tzip1\tscan-test/zip-hostile-crc.zip\tdamaged\t"
       "member 0 \"\\033[31mX.TXT\": CRC 7aa51fb0, expected 43c87b1e\t-\n"
       "0\tzip2\tdeep/zip-encrypted.zip\tencrypted\t-\tmember 0 \"words.txt\": encrypted\n"
       "14\tarc\tmembers/arc-pk-methods.arc\tunsupported\t-\t"
       "member 0 \"CRUSHED.TXT\": method crushed\n"
       "99\tmissing\tgone.zip\t-\t-\t-\n"},
      {"--json",
       R"({"name":"scan-test/zip-stored.zip","status":1,"format":"zip1","offset":0,)"
       R"("basis":"local header","family":"archive","error":null,"reason":null,"extension":"agrees",)"
       R"("test":"intact","damage":null,"untested":null})"
       "\n"
       R"({"name":"scan-test/zip-stored-crc.zip","status":1,"format":"zip1","offset":0,)"
       R"("basis":"local header","family":"archive","error":null,"reason":null,"extension":"agrees",)"
       R"("test":"damaged","damage":"member 1 \"NOTES.TXT\": CRC cff1897c, expected e0048eb8",)"
       R"("untested":null})"
       "\n"
       R"({"name":"scan-test/arj-stored-crc.arj","status":11,"format":"arj","offset":0,)"
       R"("basis":"main header","family":"archive","error":null,"reason":null,"extension":"agrees",)"
       R"("test":"damaged","damage":"member 1 \"NOTES.TXT\": CRC cff1897c, expected e0048eb8",)"
       R"("untested":null})"
       "\n"
       R"({"name":"scan-test/zip-hostile-crc.zip","status":1,"format":"zip1","offset":0,)"
       R"("basis":"local header","family":"archive","error":null,"reason":null,"extension":"agrees",)"
       R"("test":"damaged",)"
       R"("damage":"member 0 \"\u001b[31mX.TXT\": CRC 7aa51fb0, expected 43c87b1e",)"
       R"("untested":null})"
       "\n"
       R"({"name":"deep/zip-encrypted.zip","status":0,"format":"zip2","offset":0,)"
       R"("basis":"local header","family":"archive","error":null,"reason":null,"extension":"agrees",)"
       R"("test":"encrypted","damage":null,"untested":"member 0 \"words.txt\": encrypted"})"
       "\n"
       R"({"name":"members/arc-pk-methods.arc","status":14,"format":"arc","offset":0,)"
       R"("basis":"member header","family":"archive","error":null,"reason":null,"extension":"agrees",)"
       R"("test":"unsupported","damage":null,)"
       R"("untested":"member 0 \"CRUSHED.TXT\": method crushed"})"
       "\n"
       R"({"name":"gone.zip","status":99,"format":"missing","offset":null,"basis":null,"family":null,)"
       R"("error":null,"reason":null,"extension":null,"test":null,"damage":null,)"
       R"("untested":null})"
       "\n"},
      {"--csv",
       "name,status,format,offset,basis,error,reason,extension,test,damage,untested\r\n"
       "scan-test/zip-stored.zip,1,zip1,0,local header,,,agrees,intact,,\r\n"
       "scan-test/zip-stored-crc.zip,1,zip1,0,local header,,,agrees,damaged,"
       "\"member 1 \"\"NOTES.TXT\"\": CRC cff1897c, expected e0048eb8\",\r\n"
       "scan-test/arj-stored-crc.arj,11,arj,0,main header,,,agrees,damaged,"
       "\"member 1 \"\"NOTES.TXT\"\": CRC cff1897c, expected e0048eb8\",\r\n"
       "scan-test/zip-hostile-crc.zip,1,zip1,0,local header,,,agrees,damaged,"
       "\"member 0 \"\"\\033[31mX.TXT\"\": CRC 7aa51fb0, expected 43c87b1e\",\r\n"
       "deep/zip-encrypted.zip,0,zip2,0,local header,,,agrees,encrypted,,"
       "\"member 0 \"\"words.txt\"\": encrypted\"\r\n"
       "members/arc-pk-methods.arc,14,arc,0,member header,,,agrees,unsupported,,"
       "\"member 0 \"\"CRUSHED.TXT\"\": method crushed\"\r\n"
       "gone.zip,99,missing,,,,,,,,\r\n"},
  };
  for (const Form& form : forms) {
    for (const char* jobs : {"1", "4"}) {
      SCOPED_TRACE(std::string(form.option) + " -j " + jobs);
      std::vector<std::string> arguments = {"--test", "-j", jobs, form.option};
      arguments.insert(arguments.end(), names.begin(), names.end());
      const ScanResult result = runIn(arguments, VORKA_FIXTURES);
      EXPECT_EQ(result.output, form.records);
      EXPECT_EQ(result.status, 3);
    }
  }
}

// The status: trouble (2) before damage (3), damage before a name without
// a verdict (1); with --only, grep's, whatever was damaged.
TEST(TestBinary, TheExitStatus) {
  struct Row {
    const char* what;
    std::vector<std::string> arguments;
    int status;
  };
  const Row rows[] = {
      {"every archive intact", {"--test", kSound, kEncrypted}, 0},
      {"a name missing", {"--test", kSound, "gone.zip"}, 1},
      {"an archive damaged and a name missing", {"--test", "gone.zip", kDamagedArj}, 3},
      {"a usage error", {"--test", "-0", kDamagedArj}, 2},
      {"damaged, without --test", {"--members", kDamagedArj}, 0},
      {"--only damaged, one kept", {"--test", "--only=damaged", kSound, kDamagedZip}, 0},
      {"--only damaged, none kept", {"--test", "--only=damaged", kSound, kEncrypted}, 1},
      {"--only intact, a damaged one passed over", {"--test", "--only=intact", kDamagedZip}, 1},
  };
  for (const Row& row : rows) {
    const ScanResult result = runIn(row.arguments, VORKA_FIXTURES);
    EXPECT_EQ(result.status, row.status) << row.what << "\n" << result.errors;
  }
}

// --only damaged -l: the names of the damaged archives alone, escaped, or
// with -0 as they are; --count the answers; a file that holds no archive
// has none.
TEST(TestBinary, OnlyDamagedNamesAndTheCount) {
  const std::vector<std::string> names = {kSound, kDamagedZip, kEncrypted, kDamagedArj,
                                          "deep/image.pbm"};
  struct Row {
    std::vector<std::string> options;
    std::string output;
  };
  const Row rows[] = {
      {{"--only", "damaged", "-l"}, kDamagedZip + "\n" + kDamagedArj + "\n"},
      {{"--only", "damaged", "-l", "-0"}, kDamagedZip + '\0' + kDamagedArj + '\0'},
      {{"--only", "Encrypted,intact", "-l"}, kSound + "\n" + kEncrypted + "\n"},
      {{"-c"},
       "2\tzip1\n1\tzip2\n1\tarj\n1\tunknown\n1\ttest\tintact\n2\ttest\tdamaged\n"
       "1\ttest\tencrypted\n5\ttotal\n"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> arguments = {"--test"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.insert(arguments.end(), names.begin(), names.end());
    const ScanResult result = runIn(arguments, VORKA_FIXTURES);
    EXPECT_EQ(result.output, row.output) << row.options.front();
  }
}

// --members --test: each member's record with its answer after the
// archive's, in the text form and in CSV under the header of both.
TEST(TestBinary, TheMemberRecordsGainTheirAnswers) {
  const ScanResult text = runIn({"--members", "--test", kDamagedZip}, VORKA_FIXTURES);
  EXPECT_EQ(text.output,
            "1\tzip1\tscan-test/zip-stored-crc.zip\t2\t-\t"
            "member 1 \"NOTES.TXT\": CRC cff1897c, expected e0048eb8\tdamaged\t-\n"
            "member\t0\t15\t15\tstored\tc9abfe28\t1994-05-06 07:08:18\t-\tintact\t"
            "scan-test/zip-stored-crc.zip\tREADME.TXT\n"
            "member\t1\t3000\t3000\tstored\te0048eb8\t1994-05-06 07:08:18\t-\tdamaged\t"
            "scan-test/zip-stored-crc.zip\tNOTES.TXT\n");
  EXPECT_EQ(text.status, 3);
  const ScanResult csv = runIn({"--members", "--test", "--csv", kSound}, VORKA_FIXTURES);
  EXPECT_EQ(csv.output,
            "record,name,status,format,offset,basis,error,reason,extension,members,part,damage,"
            "index,member,size,packed,method,crc,modified,encrypted,directory,test,untested\r\n"
            "archive,scan-test/zip-stored.zip,1,zip1,0,local header,,,agrees,2,false,,,,,,,,,,,"
            "intact,\r\n"
            "member,scan-test/zip-stored.zip,,,,,,,,,,,0,README.TXT,15,15,stored,c9abfe28,"
            "1994-05-06 07:08:18,false,false,intact,\r\n"
            "member,scan-test/zip-stored.zip,,,,,,,,,,,1,NOTES.TXT,3000,3000,stored,e0048eb8,"
            "1994-05-06 07:08:18,false,false,intact,\r\n");
}

// A stream on standard input is tested over the bytes it held.
TEST(TestBinary, AStreamIsTestedOverItsBytes) {
  for (const bool members : {false, true}) {
    SCOPED_TRACE(members ? "--members" : "alone");
    ScanOptionsForRun run;
    run.arguments = {"--no-config", "--test", "/dev/stdin"};
    if (members) run.arguments.insert(run.arguments.begin() + 1, "--members");
    run.input = fixtureBytes(kDamagedArj);
    const ScanResult result = runScanBinary(run);
    const std::string fields = members ? "\t2\t-\t" : "\t";
    EXPECT_EQ(
        result.output.substr(0, result.output.find('\n') + 1),
        "11\tarj\t/dev/stdin" + fields +
            (members ? "member 1 \"NOTES.TXT\": CRC cff1897c, expected e0048eb8\tdamaged\t-\n"
                     : "damaged\tmember 1 \"NOTES.TXT\": CRC cff1897c, expected e0048eb8\t-\n"));
    EXPECT_EQ(result.status, 3);
  }
}

// An archive whose member records are too many to hold (more than 64 KiB
// of them) is given back by its worker and walked again in its turn: its
// record and every member's carry their tests, as one thread writes them;
// its last member's data changed, it is damaged there.
TEST(TestBinary, MembersTooManyToHoldCarryTheirTests) {
  const TemporaryDirectory directory;
  std::string many = vorka::testing::manyMemberArj(fixtureBytes("scan-test/arj-stored.arj"), 2000);
  const std::size_t last = many.rfind("Read me first.");
  ASSERT_NE(last, std::string::npos);
  many[last] ^= 0x20;
  directory.write("many.arj", many);
  directory.write("sound.arj", fixtureBytes("scan-test/arj-stored.arj"));
  const std::vector<std::string> names = {"sound.arj", "many.arj", "sound.arj"};
  std::string serial;
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    std::vector<std::string> arguments = {"--members", "--test", "-j", jobs};
    arguments.insert(arguments.end(), names.begin(), names.end());
    const ScanResult result = runIn(arguments, directory.path());
    EXPECT_EQ(result.status, 3);
    const std::string& out = result.output;
    const std::size_t record = out.find("11\tarj\tmany.arj\t");
    ASSERT_NE(record, std::string::npos);
    EXPECT_EQ(out.substr(record, out.find('\n', record) + 1 - record),
              "11\tarj\tmany.arj\t2000\t-\tmember 1999 \"README.TXT\": CRC 416ec0b6, expected "
              "c9abfe28\tdamaged\t-\n");
    std::size_t intact = 0;
    for (std::size_t at = out.find("\tintact\tmany.arj\t"); at != std::string::npos;
         at = out.find("\tintact\tmany.arj\t", at + 1))
      ++intact;
    EXPECT_EQ(intact, 1999U);
    EXPECT_NE(out.find("\t-\tdamaged\tmany.arj\tREADME.TXT\n"), std::string::npos);
    if (serial.empty()) {
      serial = out;
    } else {
      EXPECT_EQ(out, serial) << "four jobs write what one writes";
    }
  }
}

}  // namespace
}  // namespace vorka::e2e
