#pragma once
// The record of one member of an archive (--members), in each form that
// lists members, and the fields the archive's own record gains. Pure.
//
//   JSON  {"archive":NAME,"index":I,"member":MNAME,"size":N,"packed":N,
//          "method":WORD,"crc":HEX,"modified":"YYYY-MM-DD HH:MM:SS"|null,
//          "encrypted":B,"directory":B,"label":B,"host":WORD|null}
//          ("archive_base64", "member_base64" after a name that is not UTF-8)
//   text  member<TAB>INDEX<TAB>SIZE<TAB>PACKED<TAB>METHOD<TAB>CRC<TAB>
//          MODIFIED<TAB>FLAGS<TAB>ARCHIVE<TAB>MEMBER<LF>
//   CSV   member,ARCHIVE,,,,,,,,,,,INDEX,MEMBER,SIZE,PACKED,METHOD,CRC,
//          MODIFIED,ENCRYPTED,DIRECTORY<CR><LF> under kCsvMembersHeader
// Of a run that tests members (--test), each gains the member's test word:
// JSON "test":WORD last, text TEST after FLAGS, CSV TEST and an empty
// UNTESTED last, under kCsvMembersTestHeader.
// A member's name is decoded to UTF-8 from code page 437 where it was
// stored so, kept as it is otherwise, and then escaped as every name is.
#include <string>
#include <string_view>

#include "formats/member_test.h"
#include "formats/member_walk.h"
#include "scan/output/record_form.h"

namespace vorka {

// The CSV header of a run that lists members: each row's first field says
// whether it is an archive's or a member's.
inline constexpr std::string_view kCsvMembersHeader =
    "record,name,status,format,offset,basis,error,reason,extension,members,part,damage,"
    "index,member,size,packed,method,crc,modified,encrypted,directory\r\n";

// The header of a run that lists and tests members: the archive's test
// and its first member untested after a member's fields.
inline constexpr std::string_view kCsvMembersTestHeader =
    "record,name,status,format,offset,basis,error,reason,extension,members,part,damage,"
    "index,member,size,packed,method,crc,modified,encrypted,directory,test,untested\r\n";

// The name of member as text: decoded from code page 437, or its bytes.
std::string memberNameText(const Member& member);

// Appends the record of member, of the archive named archive, to into in
// form (Lines, Json or Csv; the other forms list no members), with its
// test when tested.
void appendMemberRecord(std::string& into, const Member& member, std::string_view archive,
                        RecordForm form, const MemberTest* test = nullptr);

// The method word of member: its walk's, or method-N.
std::string methodWordOf(const Member& member);

}  // namespace vorka
