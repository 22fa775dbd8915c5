#include "scan/output/scan_help.h"

namespace vorka {

const std::string_view kScanHelp =
    "Usage: vorka-scan [OPTION]... [NAME]...\n"
    "Tell, for each NAME, what 'vorka NAME' tells: one record a name, in the\n"
    "order of the names, STATUS<TAB>FORMAT<TAB>NAME by default.\n"
    "With no NAME and no -f, read the names from standard input, one a line.\n"
    "\n"
    "  -0, --null              names in a list end in NUL, and each record ends\n"
    "                            in NUL and holds the name's bytes unescaped\n"
    "  -f, --files-from=FILE   read the names from FILE, one a line; FILE '-' is\n"
    "                            standard input\n"
    "  -r, --recursive         walk each NAME that is a directory: a record for\n"
    "                            every regular file under it; symbolic links\n"
    "                            inside are not followed\n"
    "  -j, --jobs=N            examine up to N files at once (1 to 256), the\n"
    "                            records still in order\n"
    "      --json              one JSON object a name (JSON Lines), a failure's\n"
    "                            reason in words\n"
    "      --deep              confirm each format from the structure of its\n"
    "                            headers, and find an archive behind a stub\n"
    "                            (a self-extractor, bytes in front): more bytes\n"
    "                            read, a kind more (arc, 14); --json adds where\n"
    "                            the archive starts and what confirmed it\n"
    "      --posix-names       take each NAME as a POSIX path, exactly as given:\n"
    "                            none of vorka's name rules, so a name it refuses\n"
    "                            (two dots, a hidden directory, a device word)\n"
    "                            gets the verdict of what the file holds\n"
    "      --progress          show how far the run has got on a line of\n"
    "                            standard error (files, files a second, time,\n"
    "                            directory) even when it is no terminal; by\n"
    "                            default the line is shown when standard error is\n"
    "                            a terminal, once the run has lasted a second\n"
    "      --no-progress       never show that line\n"
    "      --help              display this help and exit\n"
    "      --version           output version information and exit\n"
    "\n"
    "STATUS is the exit status of 'vorka NAME' (with --deep, the status of the\n"
    "kind confirmed). FORMAT is zip2 (0), zip1 (1), lzh (10), arj (11), pka (12),\n"
    "arc6 (13), with --deep arc (14), unknown (98), missing (99), error-NN (255,\n"
    "NN the error number), or usage (0) for a blank name.\n"
    "In the default form a backslash, a tab and a line feed in a name are\n"
    "written as \\\\, \\t and \\n, and as \\ooo (octal) each byte of every other\n"
    "control character, of an invisible or reordering format character (such\n"
    "as U+202E), a line or paragraph separator or a noncharacter, and every\n"
    "byte that is not UTF-8; --json writes such characters as \\uXXXX.\n"
    "\n"
    "Exit status: 0 if every name got a verdict (0 to 98), 1 if any name was\n"
    "missing, failed or blank, 2 for a usage error, a list that cannot be read,\n"
    "output that cannot be written, or memory that cannot be had.\n"
    "\n"
    "Full documentation: man vorka-scan\n";

const std::string_view kScanVersion =
    "vorka-scan (VORKA) " VORKA_VERSION "\n"
    "Copyright (C) 2026 The VORKA authors\n"
    "License MIT: <https://opensource.org/license/mit>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

const std::string_view kScanUsageLine =
    "Usage: vorka-scan [OPTION]... NAME... (or names on standard input, not a terminal); "
    "try 'vorka-scan --help'\n";

const std::string_view kScanTryHelp = "Try 'vorka-scan --help' for more information.\n";

}  // namespace vorka
