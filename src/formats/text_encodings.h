#pragma once
// The confirming checks of the line-based encodings: whether the file
// holds the format's opening line and, after it, lines of the format's own
// structure, never the opening words alone. Each reads the file's first
// 64 KiB once and looks no further: a body that runs past them is judged
// by what lies within them (the last line they cut is not judged). Lines
// end at a line feed, a carriage return, or both.
//
// Mail headers and other text before a uuencoded or BinHex body are usual:
// the opening line is looked for at the start of each line that begins
// within the first 16 KiB.
#include "formats/file_bytes.h"

namespace vorka {

// uuencode: a line "begin MODE NAME" (MODE one to four octal digits, NAME
// not empty), then encoded lines: each line's length character (space to
// '`') says n bytes, and the characters after it, all of the encoding's
// alphabet, number at least those that carry n bytes (the rounded-up
// 4n/3) and at most the whole groups of four and one check character.
// They run to a line of length 0 followed by "end", or past the first
// 64 KiB with at least one whole encoded line before. A file that starts
// with "#!" is a script (a shell archive holds its uuencoded files inside
// it) and is not a uuencoded file. base64 ("begin-base64") is not this
// encoding.
bool isUuencodeFile(FileBytes& bytes);

// A shell archive: the first line "#!/bin/sh" (or "#! /bin/sh"); a
// comment line starting "# This is a shell archive"; and after it a
// here-document as a shell archiver writes a file: a line whose command is
// sed or cat with "<<" and a delimiter (quoted, escaped or plain), then a
// line of that delimiter alone, or the first 64 KiB ending first.
bool isSharFile(FileBytes& bytes);

// BinHex 4.0: the line "(This file must be converted with BinHex 4.0)",
// then, after blank lines only, a line starting ':' and characters of
// BinHex's 64-character alphabet; the first bytes they decode to (the
// run-length marker 0x90 expanded) are a whole header: a name of 1 to 63
// bytes, version 0, type, creator, flags, the two forks' lengths, and the
// header's CRC-16 (CCITT) right.
bool isBinhexFile(FileBytes& bytes);

}  // namespace vorka
