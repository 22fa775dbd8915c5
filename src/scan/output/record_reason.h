#pragma once
// The reason in words of a failed record, as every form that gives one
// says it.
#include <string>

#include "scan/record/scan_record.h"

namespace vorka {

// The reason in words of a failed record; empty for every other record. A
// name the rules refused: the rule's words, then the refused byte and part,
// the part quoted as a JSON string ("a part with two dots:
// \"backup.2024.zip\"", "a character the rules refuse (','): \"a,b.zip\"",
// "a control character (0x1B): ..."), for a path over the limit its
// length. A failure the system's refusal caused: its words and errno name
// ("Permission denied (EACCES)"), after "no current directory: " when the
// current directory was refused, and for a walkable directory "; use -r to
// walk it" after them. Every other failure: the words of its error number
// (errorReason).
std::string recordReason(const ScanRecord& record);

}  // namespace vorka
