#pragma once
// The examination of the names of a run, in order: on the run's own thread
// with one job, or with more by a pool of workers started at the first
// name, each record passed to the sink in the order of the names.
#include <optional>
#include <string_view>

#include "scan/engine/descriptor_gate.h"
#include "scan/engine/name_record.h"
#include "scan/engine/scan_files.h"
#include "scan/engine/scan_pool.h"
#include "scan/output/record_sink.h"

namespace vorka {

class NameExaminer final : private PoolOutcomes {
 public:
  // Examines through files (the run's own thread's, StreamRule::Wait) with
  // one job; with more, through a pool of jobs workers, each with a seam
  // from makeFiles, their descriptors counted in gate. Before a read of
  // files waits (a list's, or a stream's whose record leads), the records
  // of the names before it are written out. Each name is examined by
  // examination. With grows, the pool may grow past jobs while its workers
  // mostly wait for their storage, up to kMostJobs and what the descriptor
  // limit leaves room for. With members, each archive's members are
  // listed after its record (member_lines.h).
  NameExaminer(int jobs, ScanFiles& files, const MakeFileSystem& makeFiles, DescriptorGate& gate,
               RecordSink& sink, Examination examination = Examination::Signature,
               bool grows = false, MembersPlan* members = nullptr);
  ~NameExaminer();
  NameExaminer(const NameExaminer&) = delete;
  NameExaminer& operator=(const NameExaminer&) = delete;

  // Examines name; with a pool, its record may wait for finish(). False
  // once the output has failed.
  bool examine(std::string_view name, NameSource source, const WalkRoot* root = nullptr);
  // Passes on every record in flight. False once the output has failed.
  bool finish();
  // Whether a pool of workers examines the names.
  bool pooled() { return pool() != nullptr; }

 private:
  bool take(const std::optional<ScanRecord>& record, std::string_view name) override;
  std::optional<ScanRecord> examineHere(const ScanName& name, ParkedStream* parked) override {
    return examineOnThisThread(name.name, name.source, parked, name.root);
  }
  std::optional<ScanRecord> examineOnThisThread(std::string_view name, NameSource source,
                                                ParkedStream* parked, const WalkRoot* root);
  // Before a read of files waits.
  void beforeWaiting();
  // The pool, started at its first use with more than one job; none with
  // one, or when no thread can be had (the names are then examined here,
  // one at a time).
  ScanPool* pool();
  // The most workers the pool may grow to, left descriptors left.
  std::size_t mostWorkers(std::optional<long> left) const;

  int jobs_;
  Examination examination_;
  bool grows_;
  ScanFiles& files_;
  const MakeFileSystem& makeFiles_;
  DescriptorGate& gate_;
  RecordSink& sink_;
  OpenFile file_;
  bool examining_ = false;  // a name is being examined on this thread
  MembersPlan* members_;
  std::optional<MemberLines> lines_;  // this thread's, with members
  std::optional<ScanPool> pool_;
};

}  // namespace vorka
