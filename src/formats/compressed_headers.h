#pragma once
// The confirming checks of the compression formats: whether the file, from
// its first byte, holds a whole header of the format, checked field by
// field as the format describes it, never by its magic number alone. Each
// reads the file's first bytes once (a few times where frames are skipped)
// and checks every length against the bytes there are.
#include "formats/file_bytes.h"

namespace vorka {

// gzip: ID 1F 8B, method 8, no reserved flag, the extra flags 0, 2 or 4;
// the extra field (its subfields filling it exactly), name and comment all
// within the file's first 64 KiB; the header CRC right where the flag says
// there is one; after the header, the first deflate block's header valid
// (a defined type; a stored block's length and complement agreeing; a
// dynamic block's counts in range and its code lengths' code complete);
// and room for the 8-byte trailer.
bool isGzipFile(FileBytes& bytes);

// bzip2: "BZh", a block size digit 1 to 9, then either a block's mark
// (31 41 59 26 53 59), its original pointer within the block size, or the
// end of stream's mark (17 72 45 38 50 90) with the combined CRC 0 that
// a stream of no blocks has.
bool isBzip2File(FileBytes& bytes);

// xz: the stream header (FD "7zXZ" 00, the flags' reserved bits zero, the
// CRC-32 of the flags right), then either the index's indicator or a block
// header whose own CRC-32 is right.
bool isXzFile(FileBytes& bytes);

// .lzma (the "alone" form, which has no magic number): the properties
// byte at most 224 with lc + lp at most 4, a dictionary size of 2^n or
// 2^n + 2^(n-1) of at least 4 KiB (or all ones), an uncompressed size
// below 256 GiB or unknown (all ones), and the range coder's first byte,
// which every encoder writes as 0.
bool isLzmaFile(FileBytes& bytes);

// lzip: "LZIP", version 1, the dictionary size's coding valid (a base-2
// logarithm of 12 to 29, and no fraction taken from the smallest), the
// range coder's first byte 0, and room for the member's 20-byte trailer.
bool isLzipFile(FileBytes& bytes);

// lzop: the 9-byte magic, the version and the version needed to extract
// at least 0.9, an LZO1X method (1, 2 or 3), no reserved flag, the name
// within the file, and the header's checksum right (Adler-32, or CRC-32
// where the flag says so), and the extra field's too where there is one.
bool isLzopFile(FileBytes& bytes);

// LZ4 frame: after any skippable frames (at most four), the frame magic,
// the descriptor's version 01 and reserved bits zero, a block maximum size
// code of 4 to 7, the descriptor's checksum byte (the second byte of its
// xxHash32) right, and the first block's size within its maximum. The
// legacy frame, which has only a magic number, is not confirmed.
bool isLz4File(FileBytes& bytes);

// Zstandard: after any skippable frames (at most four), the frame magic;
// a frame header has no checksum of its own, so what is checked is the
// descriptor's reserved bit and unused bit zero (as every encoder writes
// it), the window within 2 GiB, the header's
// fields within the file, and the first block's header: a defined type,
// its size within the block maximum, and its bytes within the file; for a
// compressed block, its literals section's header whole, the literals at
// most a block's most, and their bytes within the block. A file
// of skippable frames alone is neither LZ4 nor Zstandard (they share them).
bool isZstdFile(FileBytes& bytes);

// compress (.Z): 1F 9D, the flags byte's most bits 9 to 16 and reserved
// bits zero, and the first codes (up to 64, all 9 bits wide) each defined:
// the first a literal (below 256), each later one a code the table holds
// or the one it is about to add (up to a clear code). An empty stream (the
// 3 header bytes alone) holds no code and is refused.
bool isCompressFile(FileBytes& bytes);

// MS-DOS COMPRESS.EXE (SZDD): "SZDD" 88 F0 27 33, method 'A', the name's
// missing last character printable or none, and the packed bytes after the
// header agreeing with the unpacked length: no fewer than its longest
// matches take, no more than its literals take and 128 bytes of padding
// (as XMODEM leaves). The KWAJ form is not confirmed.
bool isSzddFile(FileBytes& bytes);

// rzip: "RZIP", major version 1 or 2, the rest of the 24-byte header zero
// after the 4-byte size, then nothing (an empty input) or a first stream
// header of type 3 (stored) or 4 (bzip2).
bool isRzipFile(FileBytes& bytes);

// lrzip (the 0.5 and 0.6 headers): "LRZI", major version 0, minor 5 or 6,
// the LZMA properties none or in range, the MD5 and encryption flags 0 or
// 1, then the chunk data's offset width 1 to 8 (and, for 0.6, its last
// chunk flag 0 or 1).
bool isLrzipFile(FileBytes& bytes);

// DACT (a 28-byte header): "DCT" C3, major version 0, a block size, the block count agreeing
// with the file size and block size (both 0 when unknown), and the
// extended header's entries (type, 16-bit length, data) filling its stated
// size exactly within the file.
bool isDactFile(FileBytes& bytes);

}  // namespace vorka
