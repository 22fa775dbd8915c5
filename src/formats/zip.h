#pragma once
// The ZIP checks of the confirming examination. Pure: they read only
// through FileBytes, and every length and offset read from a header is
// checked against the file before it is used.
#include <optional>

#include "formats/confirmation.h"
#include "formats/file_bytes.h"

namespace vorka {

// A ZIP archive that starts at the file's first byte: a local file header
// there ("local header"); the split marker PK\7\8 or the spanned marker
// PK00 with a local header after it ("split marker", "spanned marker");
// or an end of central directory record of no entries alone, the record
// and its comment the whole file ("empty archive"). The local header must
// be of a known method, and what its data is followed by where its sizes
// say the format's: another local header, the archive extra data record
// or the central directory (in the first part of a split set the data may
// run on past the part's end; a header whose sizes follow its data leaves
// room for a data descriptor, a central header and an end record). The
// kind is that of the first entry's version needed to extract
// (zipKindOfVersion); an empty archive is of the older kind, as its fifth
// byte says. Offset 0. What follows the archive is not looked at. Nothing
// when the start confirms no ZIP archive.
std::optional<Confirmation> confirmZipAtStart(FileBytes& bytes);

// A ZIP archive found from the file's end, wherever it starts: the last
// end of central directory record starting within the file's last 65,557
// bytes (the record and the longest comment), its comment within the
// file, bytes after the comment or none (the ZIP64 locator and record
// before it when it points to them), whose central directory of one entry
// or more lies within the file before it and starts with a central file
// header. The first entry's local header is confirmed where its central
// header says (its offset, plus the bytes found before the archive: where
// the directory is less where the record says it is), and gives the kind
// ("end of central directory"); an entry of an unknown method only where
// its local and central headers agree on it. The offset is where that
// header starts, so a self-extractor whose offsets count from the file's
// start (as zip -A adjusts them) and one whose offsets count from the
// archive's start give the same. In the last part of a split set, whose
// first entry lies in another part, the central header's version gives
// it, the directory not the part's first bytes ("end of central
// directory, last part"). Either phrase gains ", bytes after it" when
// bytes follow the comment; such an archive in a file that starts with a
// tar header is that tar's member, and nothing. Nothing when no such
// record is found.
std::optional<Confirmation> confirmZipByEnd(FileBytes& bytes);

}  // namespace vorka
