/*
 * Stands between the examination of names and the system: new opens and listings take a descriptor
 * lease through the gate, and open_ keeps each open file with its lease. beginName sets the state
 * of one name, the opens and reads after it may mark it replaced or deferred, or park its stream,
 * and endName drops a resumed stream left unused. The stream rule decides what happens when a
 * name's read would wait: Park sets the stream aside with its first bytes, Wait replays those
 * bytes and then blocks.
 */
#include "scan/scan_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vorka {

ScanFiles::ScanFiles(FileSystem& system, DescriptorGate& gate, StreamRule rule)
    : system_(system), gate_(gate), rule_(rule) {}

// Runs attempt, which returns 0 or an errno value, possibly several times. Only EMFILE and ENFILE
// are tried again here, and only while onStarved_ answers true; one that did so without freeing a
// descriptor would keep the loop going.
template <typename Attempt>
int ScanFiles::take(DescriptorLease& lease, Attempt attempt) {
  for (;;) {
    const int error = gate_.take(lease, attempt);
    if (error != EMFILE && error != ENFILE) return error;
    if (rule_ != StreamRule::Wait || !onStarved_ || !onStarved_()) return error;
  }
}

// True only when the file was closed. The probe is a real read, so the bytes it takes are gone
// from the stream and must be kept for the resumed examination.
bool ScanFiles::closeIfUntouched(ParkedStream& parked) {
  if (!parked.untouched) return false;
  std::uint8_t bytes[kHeaderProbeSize];
  const ReadAnswer answer = system_.readWithoutWaiting(parked.handle, bytes, sizeof bytes);
  if (!answer.wouldWait || !answer.noWriterYet) {
    parked.untouched = false;  // a writer has come: the stream is read in its turn
    parked.bytes.append(reinterpret_cast<const char*>(bytes), answer.count);
    return false;
  }
  system_.close(parked.handle);
  parked.handle = -1;
  parked.lease.letGo();
  return true;
}

ScanFiles::~ScanFiles() {
  endName();
  for (Open& open : open_) system_.close(open.handle);  // each lease ends after its close
  if (parked_) {
    gate_.settleStanding();
    system_.close(parked_->handle);
  }
}

void ScanFiles::beginName(bool walkEntry, std::optional<ParkedStream> resume) {
  walkEntry_ = walkEntry;
  replaced_ = false;
  deferred_ = false;
  resume_ = std::move(resume);
}

// Must run before the next beginName, which overwrites resume_ without closing its file. The
// handle is -1 when closeIfUntouched has closed it already.
void ScanFiles::endName() {
  if (!resume_) return;
  if (resume_->handle >= 0) system_.close(resume_->handle);
  resume_.reset();
}

std::optional<ParkedStream> ScanFiles::takeParked() { return std::exchange(parked_, std::nullopt); }

// The pointer is into open_: it holds only until an entry is added or erased.
ScanFiles::Open* ScanFiles::find(int handle) {
  for (Open& open : open_) {
    if (open.handle == handle) return &open;
  }
  return nullptr;
}

OpenAnswer ScanFiles::openList(const char* path) {
  DescriptorLease lease;
  OpenAnswer answer;
  take(lease, [&] {
    answer = system_.openForReading(path);
    return answer.handle >= 0 ? 0 : answer.error;
  });
  if (answer.handle < 0) return answer;
  lease.stand();  // read until the list ends, whatever else waits
  Open open;
  open.handle = answer.handle;
  open.lease = std::move(lease);
  open_.push_back(std::move(open));
  return answer;
}

OpenAnswer ScanFiles::openForReading(const char* path) { return openName(path, walkEntry_); }

OpenAnswer ScanFiles::openEntryForReading(const char* path) { return openName(path, true); }

OpenAnswer ScanFiles::openName(const char* path, bool entry) {
  if (resume_ && resume_->path == path) {
    // The stream parked for this name: opened again, it would be another
    // reader of the FIFO, so its open file is taken up where it was left.
    Open open;
    open.handle = resume_->handle;
    open.lease = std::move(resume_->lease);
    open.name = true;
    open.path = std::move(resume_->path);
    open.lease.pass();
    open.size = std::min(resume_->bytes.size(), open.bytes.size());
    std::memcpy(open.bytes.data(), resume_->bytes.data(), open.size);
    // The handle now belongs to the entry in open_; left in resume_, it would be closed a second
    // time by endName.
    resume_.reset();
    open_.push_back(std::move(open));
    return {open_.back().handle, 0};
  }
  DescriptorLease lease;
  OpenAnswer answer;
  take(lease, [&] {
    answer = entry ? system_.openEntryForReading(path) : system_.openForReading(path);
    return answer.handle >= 0 ? 0 : answer.error;
  });
  if (answer.handle < 0) {
    if (entry && answer.error == ELOOP) replaced_ = true;
    // The error is returned all the same; deferred_ tells a passing want of descriptors from a
    // refusal that is the name's own.
    if (rule_ == StreamRule::Park && (answer.error == EMFILE || answer.error == ENFILE)) {
      deferred_ = true;
    }
    return answer;
  }
  Open open;
  open.handle = answer.handle;
  open.lease = std::move(lease);
  open.name = true;
  if (!entry && rule_ == StreamRule::Park) open.path = path;  // for its turn, should it park
  open_.push_back(std::move(open));
  return answer;
}

ReadAnswer ScanFiles::read(int handle, std::uint8_t* into, std::size_t count) {
  Open* const open = find(handle);
  if (open != nullptr) return readFile(*open, into, count);
  // Standard input as the list of names.
  ReadAnswer answer = system_.readWithoutWaiting(handle, into, count);
  if (!answer.wouldWait) return answer;
  if (beforeWaiting_) beforeWaiting_();
  return system_.read(handle, into, count);
}

ReadAnswer ScanFiles::readWithoutWaiting(int handle, std::uint8_t* into, std::size_t count) {
  return system_.readWithoutWaiting(handle, into, count);
}

ReadAnswer ScanFiles::readFile(Open& open, std::uint8_t* into, std::size_t count) {
  // Not under Park, where given stays 0 while size grows, so a worker would be handed its own
  // bytes again. With size 32 and given 0, a count of 20 yields 20 bytes, the next call 12, and
  // the one after reads the file.
  if (open.given < open.size && rule_ == StreamRule::Wait) {
    // A resumed stream: the bytes the worker read come first.
    const std::size_t take = std::min(count, open.size - open.given);
    std::memcpy(into, open.bytes.data() + open.given, take);
    open.given += take;
    return {take, 0};
  }
  ReadAnswer answer = system_.readWithoutWaiting(open.handle, into, count);
  if (!answer.wouldWait) {
    if (open.name && rule_ == StreamRule::Park && answer.count > 0) {
      const std::size_t keep = std::min(answer.count, open.bytes.size() - open.size);
      std::memcpy(open.bytes.data() + open.size, into, keep);
      open.size += keep;
    }
    return answer;
  }
  // Tested before parking, so that while walkEntry_ is set a name's read neither parks nor blocks.
  if (open.name && walkEntry_) {
    replaced_ = true;
    return answer;
  }
  if (open.name && rule_ == StreamRule::Park) {
    // park erases the entry, so open must not be used after this call.
    park(static_cast<std::size_t>(&open - open_.data()), answer.noWriterYet);
    return {0, 0};  // the examination ends; its outcome is no answer
  }
  if (beforeWaiting_) beforeWaiting_();
  return system_.read(open.handle, into, count);
}

// Erasing the entry does not close the file, whose handle lives on in parked_. That holds one
// stream, so takeParked must empty it before another parks.
void ScanFiles::park(std::size_t index, bool noWriterYet) {
  Open& open = open_[index];
  ParkedStream parked{std::move(open.path), open.handle, std::move(open.lease),
                      std::string(reinterpret_cast<const char*>(open.bytes.data()), open.size),
                      open.size == 0 && noWriterYet};
  parked.lease.standLater();  // settled once the stream is handed over
  parked_ = std::move(parked);
  open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(index));
}

void ScanFiles::close(int handle) {
  // A parked stream's file stays open for its turn.
  Open* const open = find(handle);
  if (open == nullptr) return;
  system_.close(handle);
  open_.erase(open_.begin() + (open - open_.data()));  // its lease ends after the close
}

// A failure is remembered like a directory: later calls return the same error without asking, and
// leave into as it was.
int ScanFiles::currentDirectory(std::string& into) {
  if (!askedDirectory_) {
    directoryError_ = system_.currentDirectory(directory_);
    askedDirectory_ = true;
  }
  if (directoryError_ == 0) into = directory_;
  return directoryError_;
}

// False before the first currentDirectory call, as there is no earlier answer to compare. The same
// error twice counts as unchanged; an error followed by a directory, or "/a" by "/b", gives true.
bool ScanFiles::askAgain() {
  if (!askedDirectory_) return false;
  std::string directory;
  const int error = system_.currentDirectory(directory);
  const bool changed = error != directoryError_ || (error == 0 && directory != directory_);
  directoryError_ = error;
  directory_ = std::move(directory);
  return changed;
}

int ScanFiles::listDirectory(const char* path, DirectoryListing& into) {
  DescriptorLease lease;
  return take(lease, [&] { return system_.listDirectory(path, into); });
  // The listing has closed its directory: the lease ends here.
}

}  // namespace vorka
