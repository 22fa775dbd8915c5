#pragma once
// Every confirming check of the compression formats and the line-based
// encodings, by the word the fixture table names its format with: the
// table test and the fuzz target run them all on each file.
#include <array>
#include <string_view>

#include "formats/compressed_headers.h"
#include "formats/format_check.h"
#include "formats/text_encodings.h"

namespace vorka::testing {

struct NamedCheck {
  std::string_view word;
  FormatCheck check;
};

inline constexpr std::array<NamedCheck, 16> kOtherFormatChecks{{
    {"gzip", isGzipFile},
    {"bzip2", isBzip2File},
    {"xz", isXzFile},
    {"lzma", isLzmaFile},
    {"lzip", isLzipFile},
    {"lzop", isLzopFile},
    {"lz4", isLz4File},
    {"zstd", isZstdFile},
    {"compress", isCompressFile},
    {"szdd", isSzddFile},
    {"rzip", isRzipFile},
    {"lrzip", isLrzipFile},
    {"dact", isDactFile},
    {"uuencode", isUuencodeFile},
    {"shar", isSharFile},
    {"binhex", isBinhexFile},
}};

}  // namespace vorka::testing
