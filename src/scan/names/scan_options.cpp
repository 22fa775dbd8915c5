#include "scan/names/scan_options.h"

#include "formats/archive_kind.h"
#include "formats/member_test.h"
#include "scan/output/name_escape.h"
#include "scan/output/record_selection.h"
#include "text/ascii_case.h"
#include "text/decimal.h"

namespace vorka {
namespace {

enum class OptionId {
  Null,
  FilesFrom,
  Recursive,
  Jobs,
  Json,
  PosixNames,
  Deep,
  Members,
  Test,
  Only,
  Mismatched,
  Names,
  Count,
  Csv,
  Progress,
  NoProgress,
  MaxDepth,
  Exclude,
  OneFileSystem,
  NoConfig,
  Help,
  Version,
};

struct OptionSpec {
  char shortName;  // 0 for a long option only
  std::string_view longName;
  bool takesValue;
  OptionId id;
};

constexpr OptionSpec kOptions[] = {
    {'0', "null", false, OptionId::Null},
    {'f', "files-from", true, OptionId::FilesFrom},
    {'r', "recursive", false, OptionId::Recursive},
    {'j', "jobs", true, OptionId::Jobs},
    {0, "json", false, OptionId::Json},
    {0, "posix-names", false, OptionId::PosixNames},
    {0, "deep", false, OptionId::Deep},
    {0, "members", false, OptionId::Members},
    {0, "test", false, OptionId::Test},
    {0, "only", true, OptionId::Only},
    {0, "mismatched", false, OptionId::Mismatched},
    {'l', "names", false, OptionId::Names},
    {'c', "count", false, OptionId::Count},
    {0, "csv", false, OptionId::Csv},
    {0, "progress", false, OptionId::Progress},
    {0, "no-progress", false, OptionId::NoProgress},
    {0, "max-depth", true, OptionId::MaxDepth},
    {0, "exclude", true, OptionId::Exclude},
    {0, "one-file-system", false, OptionId::OneFileSystem},
    {0, "no-config", false, OptionId::NoConfig},
    {0, "help", false, OptionId::Help},
    {0, "version", false, OptionId::Version},
};

const OptionSpec* shortOption(char letter) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.shortName != 0 && spec.shortName == letter) return &spec;
  }
  return nullptr;
}

// The option that name is, or an unambiguous prefix of; null otherwise
// (ambiguous is set when it is a prefix of more than one).
const OptionSpec* longOption(std::string_view name, bool& ambiguous) {
  const OptionSpec* found = nullptr;
  int prefixes = 0;
  for (const OptionSpec& spec : kOptions) {
    if (spec.longName == name) return &spec;
    if (spec.longName.starts_with(name)) {
      found = &spec;
      ++prefixes;
    }
  }
  ambiguous = prefixes > 1;
  return prefixes == 1 ? found : nullptr;
}

// text between single quotes, escaped as a record's name is: no byte of a
// command line reaches the terminal raw.
std::string quoted(std::string_view text) {
  std::string result = "'";
  appendEscapedName(result, text);
  return result + "'";
}

void refuse(ScanOptions& options, std::string problem) {
  if (options.action != ScanAction::Scan) return;
  options.action = ScanAction::UsageError;
  options.problem = std::move(problem);
}

// The number of jobs that value gives: decimal digits only, 1 to kMostJobs;
// 0 when it gives none.
int jobCount(std::string_view value) {
  const std::optional<int> count = decimalOf(value, 3);
  return count && *count <= kMostJobs ? *count : 0;
}

// The depth that value gives: decimal digits only, 0 to kDeepestDepth;
// kEveryDepth when it gives none.
constexpr int kDeepestDepth = 1'000'000;
int depthOf(std::string_view value) {
  const std::optional<int> depth = decimalOf(value, 7);
  return depth && *depth <= kDeepestDepth ? *depth : kEveryDepth;
}

// The words --only takes, as its refusal lists them: zip, the kinds' words
// in the table's order, the class words, those of no kind, then the test's
// answers, which it takes with --test.
std::string selectableWords() {
  std::string words = "zip";
  for (const ArchiveKindFacts& kind : kArchiveKindTable) {
    if (kind.kind == ArchiveKind::Unknown) continue;
    words += ", ";
    words += kind.word;
  }
  words += ", archive, compressed, unknown, missing, error, error-N, usage; with --test ";
  const char* separator = "";
  for (const TestAnswer answer :
       {TestAnswer::Intact, TestAnswer::Damaged, TestAnswer::Encrypted, TestAnswer::Unsupported}) {
    words += separator;
    words += testWord(answer);
    separator = ", ";
  }
  return words;
}

// Adds the kinds of value, separated by commas, to options' kinds kept.
void addKinds(ScanOptions& options, std::string_view value) {
  while (true) {
    const std::size_t comma = value.find(',');
    const std::string_view word = value.substr(0, comma);
    if (!isSelectableKind(word)) {
      refuse(options, "invalid kind " + quoted(word) + " for --only (" + selectableWords() + ")");
      return;
    }
    options.onlyKinds.push_back(word);
    if (comma == std::string_view::npos) return;
    value.remove_prefix(comma + 1);
  }
}

// -j VALUE: the number of jobs, refused outside 1 to kMostJobs.
void applyJobs(ScanOptions& options, std::string_view value) {
  options.jobs = jobCount(value);
  if (options.jobs == 0) {
    refuse(options,
           "invalid number of jobs " + quoted(value) + " (1 to " + std::to_string(kMostJobs) + ")");
  }
}

// --max-depth VALUE: the depth, refused outside 0 to kDeepestDepth.
void applyMaxDepth(ScanOptions& options, std::string_view value) {
  options.maxDepth = depthOf(value);
  if (options.maxDepth == kEveryDepth) {
    refuse(options,
           "invalid depth " + quoted(value) + " (0 to " + std::to_string(kDeepestDepth) + ")");
  }
}

// --exclude GLOB: one more glob; slashes alone leave no glob to match an
// entry with.
void applyExclude(ScanOptions& options, std::string_view value) {
  if (!value.empty() && value.find_first_not_of('/') == std::string_view::npos) {
    refuse(options, "invalid glob " + quoted(value) + " for --exclude (slashes alone)");
  }
  options.excludes.push_back(value);
}

// An option that takes a value: applies value.
void applyValued(ScanOptions& options, OptionId id, std::string_view value) {
  switch (id) {
    case OptionId::Jobs:
      applyJobs(options, value);
      return;
    case OptionId::FilesFrom:
      options.lists.push_back(value);
      return;
    case OptionId::Only:
      addKinds(options, value);
      return;
    case OptionId::MaxDepth:
      applyMaxDepth(options, value);
      return;
    case OptionId::Exclude:
      applyExclude(options, value);
      return;
    default:
      return;
  }
}

// The action an option asks for; the first one given stands.
void askForAction(ScanOptions& options, ScanAction action) {
  if (options.action == ScanAction::Scan) options.action = action;
}

// An option that takes no value: sets what it stands for.
void applyFlag(ScanOptions& options, OptionId id) {
  switch (id) {
    case OptionId::Null:
      options.nullSeparated = true;
      return;
    case OptionId::Recursive:
      options.recursive = true;
      return;
    case OptionId::Json:
      options.json = true;
      return;
    case OptionId::PosixNames:
      options.posixNames = true;
      return;
    case OptionId::Deep:
      options.examination = Examination::Confirming;
      return;
    case OptionId::Members:
      options.members = true;
      options.examination = Examination::Confirming;
      return;
    case OptionId::Test:
      options.test = true;
      options.examination = Examination::Confirming;
      return;
    case OptionId::Mismatched:
      options.mismatched = true;
      return;
    case OptionId::Names:
      options.namesOnly = true;
      return;
    case OptionId::Count:
      options.count = true;
      return;
    case OptionId::Csv:
      options.csv = true;
      return;
    case OptionId::Progress:
      options.progress = ProgressLine::Always;
      return;
    case OptionId::NoProgress:
      options.progress = ProgressLine::Never;
      return;
    case OptionId::OneFileSystem:
      options.oneFileSystem = true;
      return;
    case OptionId::NoConfig:
      options.noConfig = true;
      return;
    case OptionId::Help:
      askForAction(options, ScanAction::Help);
      return;
    case OptionId::Version:
      askForAction(options, ScanAction::Version);
      return;
    default:
      return;
  }
}

// Applies the option spec, with value when it takes one.
void apply(ScanOptions& options, const OptionSpec& spec, std::string_view value) {
  if (spec.takesValue) {
    applyValued(options, spec.id, value);
  } else {
    applyFlag(options, spec.id);
  }
}

// Reads the long option in argument ("--name" or "--name=value"); the value
// may be the next argument, at index + 1, which is then taken.
void readLongOption(ScanOptions& options, std::string_view argument, int& index, int argumentCount,
                    const char* const* arguments) {
  const std::string_view body = argument.substr(2);
  const std::size_t equals = body.find('=');
  const std::string_view name = body.substr(0, equals);
  bool ambiguous = false;
  const OptionSpec* const spec = longOption(name, ambiguous);
  if (spec == nullptr) {
    refuse(options, ambiguous ? "option " + quoted("--" + std::string(name)) + " is ambiguous"
                              : "unrecognized option " + quoted(argument));
    return;
  }
  const std::string fullName = "--" + std::string(spec->longName);
  if (!spec->takesValue) {
    if (equals != std::string_view::npos) {
      refuse(options, "option '" + fullName + "' doesn't allow an argument");
      return;
    }
    apply(options, *spec, {});
    return;
  }
  if (equals != std::string_view::npos) {
    apply(options, *spec, body.substr(equals + 1));
  } else if (index + 1 < argumentCount) {
    apply(options, *spec, arguments[++index]);
  } else {
    refuse(options, "option '" + fullName + "' requires an argument");
  }
}

// Reads the bundle of short options in argument ("-0r", "-fFILE", "-f"
// with FILE the next argument).
void readShortOptions(ScanOptions& options, std::string_view argument, int& index,
                      int argumentCount, const char* const* arguments) {
  for (std::size_t at = 1; at < argument.size(); ++at) {
    const OptionSpec* const spec = shortOption(argument[at]);
    if (spec == nullptr) {
      refuse(options, "invalid option -- " + quoted(argument.substr(at, 1)));
      return;
    }
    if (!spec->takesValue) {
      apply(options, *spec, {});
      continue;
    }
    if (at + 1 < argument.size()) {
      apply(options, *spec, argument.substr(at + 1));
    } else if (index + 1 < argumentCount) {
      apply(options, *spec, arguments[++index]);
    } else {
      refuse(options, "option requires an argument -- " + quoted(argument.substr(at, 1)));
    }
    return;
  }
}

}  // namespace

std::string clashOf(const ScanOptions& options) {
  if (options.json && options.csv) return "--json and --csv cannot be given together";
  if (options.count && options.namesOnly) return "--count and --names cannot be given together";
  if (options.count && options.csv) return "--count and --csv cannot be given together";
  if (options.namesOnly && (options.json || options.csv)) {
    return std::string("--names and ") + (options.json ? "--json" : "--csv") +
           " cannot be given together";
  }
  // Members are listed in the three record forms that have room for them.
  if (options.members) {
    if (options.namesOnly) return "--members and --names cannot be given together";
    if (options.count) return "--members and --count cannot be given together";
    if (options.nullSeparated && !options.json && !options.csv) {
      return "--members and -0 need --json or --csv";
    }
  }
  // The test's answers are records' only with --test; its fields need a
  // form with room for them (or the names alone).
  for (const std::string_view word : options.onlyKinds) {
    if (!options.test && isTestWord(asciiLowered(word))) {
      return "--only " + quoted(word) + " needs --test";
    }
  }
  if (options.test && options.nullSeparated && !options.json && !options.csv &&
      !options.namesOnly) {
    return "--test and -0 need --json, --csv or --names";
  }
  // The walk's controls change nothing without a walk: refused rather
  // than left to mislead.
  if (!options.recursive) {
    if (options.maxDepth != kEveryDepth) return "--max-depth needs -r";
    if (!options.excludes.empty()) return "--exclude needs -r";
    if (options.oneFileSystem) return "--one-file-system needs -r";
  }
  return {};
}

bool isSelectableKind(std::string_view given) {
  // The archive kinds' words, and those of the records with no kind, in
  // any case.
  const std::string lowered = asciiLowered(given);
  const std::string_view word = lowered;
  for (const ArchiveKindFacts& kind : kArchiveKindTable) {
    if (word == kind.word) return true;
  }
  for (const FamilyFacts& family : kFamilyTable) {
    if (word == family.word) return true;
  }
  for (const std::string_view other :
       {classWord(KindClass::Archive), classWord(KindClass::Compressed)}) {
    if (word == other) return true;
  }
  for (const std::string_view other : {"missing", "error", "usage"}) {
    if (word == other) return true;
  }
  if (isTestWord(word)) return true;
  if (!word.starts_with("error-")) return false;
  const std::string_view number = word.substr(6);
  if (number.starts_with('0')) return false;
  const std::optional<int> value = decimalOf(number, 3);
  return value && *value <= 255;
}

ScanOptions parseScanOptions(int argumentCount, const char* const* arguments) {
  ScanOptions options = readScanArguments(argumentCount, arguments);
  if (const std::string clash = clashOf(options); !clash.empty()) refuse(options, clash);
  return options;
}

ScanOptions readScanArguments(int argumentCount, const char* const* arguments) {
  ScanOptions options;
  bool optionsEnded = false;
  for (int index = 1; index < argumentCount; ++index) {
    const std::string_view argument = arguments[index];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      options.names.push_back(argument);  // "-" alone is a name, too
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument[1] == '-') {
      readLongOption(options, argument, index, argumentCount, arguments);
    } else {
      readShortOptions(options, argument, index, argumentCount, arguments);
    }
  }
  return options;
}

}  // namespace vorka
