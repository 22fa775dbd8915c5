#include "scan/names/scan_options.h"

#include "formats/archive_kind.h"
#include "scan/output/name_escape.h"
#include "text/ascii_case.h"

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
  char shortName;          // 0 for a long option only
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
  if (value.empty() || value.size() > 3) return 0;
  int count = 0;
  for (const char digit : value) {
    if (digit < '0' || digit > '9') return 0;
    count = count * 10 + (digit - '0');
  }
  return count <= kMostJobs ? count : 0;
}

// The depth that value gives: decimal digits only, 0 to kDeepestDepth;
// kEveryDepth when it gives none.
constexpr int kDeepestDepth = 1'000'000;
int depthOf(std::string_view value) {
  if (value.empty() || value.size() > 7) return kEveryDepth;
  int depth = 0;
  for (const char digit : value) {
    if (digit < '0' || digit > '9') return kEveryDepth;
    depth = depth * 10 + (digit - '0');
  }
  return depth <= kDeepestDepth ? depth : kEveryDepth;
}

// Adds the kinds of value, separated by commas, to options' kinds kept.
void addKinds(ScanOptions& options, std::string_view value) {
  while (true) {
    const std::size_t comma = value.find(',');
    const std::string_view word = value.substr(0, comma);
    if (!isSelectableKind(word)) {
      refuse(options, "invalid kind " + quoted(word) +
                          " for --only (zip, zip1, zip2, lzh, arj, pka, arc6, arc, unknown, "
                          "missing, error, error-N, usage)");
      return;
    }
    options.onlyKinds.push_back(word);
    if (comma == std::string_view::npos) return;
    value.remove_prefix(comma + 1);
  }
}

void apply(ScanOptions& options, OptionId id, std::string_view value) {
  switch (id) {
    case OptionId::Jobs:
      options.jobs = jobCount(value);
      if (options.jobs == 0) {
        refuse(options, "invalid number of jobs " + quoted(value) + " (1 to " +
                            std::to_string(kMostJobs) + ")");
      }
      break;
    case OptionId::Null:
      options.nullSeparated = true;
      break;
    case OptionId::FilesFrom:
      options.lists.push_back(value);
      break;
    case OptionId::Recursive:
      options.recursive = true;
      break;
    case OptionId::Json:
      options.json = true;
      break;
    case OptionId::PosixNames:
      options.posixNames = true;
      break;
    case OptionId::Deep:
      options.examination = Examination::Confirming;
      break;
    case OptionId::Only:
      addKinds(options, value);
      break;
    case OptionId::Mismatched:
      options.mismatched = true;
      break;
    case OptionId::Names:
      options.namesOnly = true;
      break;
    case OptionId::Count:
      options.count = true;
      break;
    case OptionId::Csv:
      options.csv = true;
      break;
    case OptionId::Progress:
      options.progress = ProgressLine::Always;
      break;
    case OptionId::NoProgress:
      options.progress = ProgressLine::Never;
      break;
    case OptionId::MaxDepth:
      options.maxDepth = depthOf(value);
      if (options.maxDepth == kEveryDepth) {
        refuse(options, "invalid depth " + quoted(value) + " (0 to " +
                            std::to_string(kDeepestDepth) + ")");
      }
      break;
    case OptionId::Exclude:
      // Slashes alone leave no glob to match an entry with.
      if (!value.empty() && value.find_first_not_of('/') == std::string_view::npos) {
        refuse(options, "invalid glob " + quoted(value) + " for --exclude (slashes alone)");
      }
      options.excludes.push_back(value);
      break;
    case OptionId::OneFileSystem:
      options.oneFileSystem = true;
      break;
    case OptionId::NoConfig:
      options.noConfig = true;
      break;
    case OptionId::Help:
      if (options.action == ScanAction::Scan) options.action = ScanAction::Help;
      break;
    case OptionId::Version:
      if (options.action == ScanAction::Scan) options.action = ScanAction::Version;
      break;
  }
}

// Reads the long option in argument ("--name" or "--name=value"); the value
// may be the next argument, at index + 1, which is then taken.
void readLongOption(ScanOptions& options, std::string_view argument, int& index,
                    int argumentCount, const char* const* arguments) {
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
    apply(options, spec->id, {});
    return;
  }
  if (equals != std::string_view::npos) {
    apply(options, spec->id, body.substr(equals + 1));
  } else if (index + 1 < argumentCount) {
    apply(options, spec->id, arguments[++index]);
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
      apply(options, spec->id, {});
      continue;
    }
    if (at + 1 < argument.size()) {
      apply(options, spec->id, argument.substr(at + 1));
    } else if (index + 1 < argumentCount) {
      apply(options, spec->id, arguments[++index]);
    } else {
      refuse(options, "option requires an argument -- " + quoted(argument.substr(at, 1)));
    }
    return;
  }
}

// The first of the forms given together that cannot be, or of the walk's
// controls given without -r: none when they can.
std::string clashOf(const ScanOptions& options) {
  if (options.json && options.csv) return "--json and --csv cannot be given together";
  if (options.count && options.namesOnly) return "--count and --names cannot be given together";
  if (options.count && options.csv) return "--count and --csv cannot be given together";
  if (options.namesOnly && (options.json || options.csv)) {
    return std::string("--names and ") + (options.json ? "--json" : "--csv") +
           " cannot be given together";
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

}  // namespace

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
  for (const std::string_view other : {"missing", "error", "usage"}) {
    if (word == other) return true;
  }
  if (!word.starts_with("error-")) return false;
  const std::string_view number = word.substr(6);
  if (number.empty() || number.size() > 3 || number[0] == '0') return false;
  int value = 0;
  for (const char digit : number) {
    if (digit < '0' || digit > '9') return false;
    value = value * 10 + (digit - '0');
  }
  return value <= 255;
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
