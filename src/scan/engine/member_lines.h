#pragma once
// The member records of the name being examined (--members), made on the
// thread that examines it while its file is open, in the run's form. They
// are held with the name's record, so that they reach the output in the
// names' order, up to kMostLinesPerName bytes for one name and
// kMostLinesHeld for every name in flight together. Beyond either bound a
// worker gives the name back, deferred: the giver examines it again in
// its turn, when it leads the window, and there its members go straight
// to the output after the archive's record, as they come. So the memory
// the members take is bounded, whatever their number.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "examine/examination.h"
#include "scan/output/record_form.h"
#include "scan/output/record_sink.h"

namespace vorka {

// What the member records of a run share: their form, whether they are
// written (--members) and whether each member is tested (--test), and the
// bytes held for the names in flight. A run that tests without --members
// walks every archive's members for their test alone: no line is made.
class MembersPlan {
 public:
  static constexpr std::size_t kMostLinesHeld = 16 * 1024 * 1024;

  explicit MembersPlan(RecordForm form, bool lists = true, bool tests = false)
      : form_(form), lists_(lists), tests_(tests) {}
  RecordForm form() const { return form_; }
  bool lists() const { return lists_; }
  bool tests() const { return tests_; }
  // Takes count bytes of the bytes held: false when they would pass
  // kMostLinesHeld.
  bool reserve(std::size_t count);
  void release(std::size_t count) { held_.fetch_sub(count); }

 private:
  RecordForm form_;
  bool lists_;
  bool tests_;
  std::atomic<std::size_t> held_{0};
};

class MemberLines final : public MemberListing {
 public:
  static constexpr std::size_t kMostLinesPerName = 64 * 1024;

  // The lines of a worker (here none), or of the giver, whose sink here
  // takes the archive's record and then its members when they cannot be
  // held.
  MemberLines(MembersPlan& plan, RecordSink* here) : plan_(plan), here_(here) {}

  // A new name, archive, is examined.
  void begin(std::string_view archive);
  void member(const Member& member) override { listed(member, nullptr); }
  void tested(const Member& member, const MemberTest& test) override { listed(member, &test); }
  // A worker that will give the name back tests no further member: the
  // giver tests them all again in the name's turn.
  bool testsMembers() const override { return plan_.tests() && !givenBack(); }
  MemberTest testOf(ArchiveKind kind, const Member& member, FileBytes& bytes) const override {
    return testMember(kind, member, bytes);
  }
  bool listsMembers() const { return plan_.lists(); }
  bool heldAll() const override { return !overflowed_; }
  bool walkAgain(const Outcome& sofar) override;

  // After the examination. Whether the worker gives the name back to the
  // giver (its members could not be held); whether the archive's record
  // and its members were written already, straight through; the lines
  // held, moved out (their bytes stay reserved until the giver releases
  // them).
  bool givenBack() const { return overflowed_ && here_ == nullptr; }
  bool written() const { return written_; }
  std::string takeLines();

 private:
  // The record of member, with its test when tested.
  void listed(const Member& member, const MemberTest* test);

  MembersPlan& plan_;
  RecordSink* here_;
  std::string archive_;
  std::string lines_;
  std::string line_;  // one member's record, its memory kept from one to the next
  bool overflowed_ = false;
  bool straight_ = false;  // the second walk: each member written as it comes
  bool written_ = false;
};

}  // namespace vorka
