#include "scan/engine/scan_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vorka {

ScanFiles::ScanFiles(FileSystem& system, DescriptorGate* gate, StreamRule rule)
    : ForwardingFileSystem(system), counted_(gate, rule == StreamRule::Wait), rule_(rule) {}

ScanFiles::~ScanFiles() {
  endName();
  // Each lease ends after its file's close.
  if (name_.handle >= 0) system_.close(name_.handle);
  if (list_.handle >= 0) system_.close(list_.handle);
  walkRootFile_.close(system_);
  if (rootHandle_ >= 0) system_.close(rootHandle_);
  rootLease_.letGo();
  giveBackRoom();
  if (parked_) {
    DescriptorGate* const gate = parked_->handedOver ? handOver_.gate : counted_.gate();
    if (gate != nullptr) gate->settleStanding();
    if (parked_->handle >= 0) system_.close(parked_->handle);
  }
}

void ScanFiles::beginName(bool walkEntry, ParkedStream* resume, const WalkRoot* root) {
  walkEntry_ = walkEntry;
  walkRoot_ = walkEntry ? root : nullptr;
  replaced_ = false;
  deferred_ = false;
  resume_ = resume;
}

void ScanFiles::endName() {
  if (resume_ != nullptr && resume_->handle >= 0) {
    system_.close(resume_->handle);
    resume_->handle = -1;
    resume_->lease.letGo();
  }
  resume_ = nullptr;
}

std::optional<ParkedStream> ScanFiles::takeParked() { return std::exchange(parked_, std::nullopt); }

OpenAnswer ScanFiles::openList(const char* path) {
  const OpenAnswer answer =
      counted_.open(list_.lease, [&] { return system_.openForReading(path); });
  if (answer.handle < 0) return answer;
  list_.lease.stand();  // read until the list ends, whatever else waits
  list_.handle = answer.handle;
  return answer;
}

const WalkRoot* ScanFiles::openWalkRoot(const std::string& path) {
  return walkRootFile_.open(system_, counted_, path);
}

void ScanFiles::closeWalkRoot() { walkRootFile_.close(system_); }

OpenAnswer ScanFiles::openForReading(const char* path) {
  if (walkEntry_ && walkRoot_ != nullptr &&
      std::strncmp(path, walkRoot_->prefix.c_str(), walkRoot_->prefix.size()) == 0) {
    // The walk's entry, beneath its directory: whatever was renamed or
    // replaced by a link since it was listed, nothing outside is opened.
    const int beneath = rootHere(*walkRoot_);
    if (beneath < 0) {
      deferred_ = true;  // the run's own thread opens it beneath its own
      return {-1, EMFILE};
    }
    return openName(path + walkRoot_->prefix.size(), true, beneath);
  }
  return openName(path, walkEntry_);
}

OpenAnswer ScanFiles::openEntryForReading(const char* path) { return openName(path, true); }

int ScanFiles::rootHere(const WalkRoot& root) {
  if (!ownTable()) return root.handle;
  if (rootHandle_ >= 0 && rootDevice_ == root.device && rootInode_ == root.inode) {
    return rootHandle_;
  }
  if (rootHandle_ >= 0) system_.close(rootHandle_);
  rootHandle_ = -1;
  rootLease_.letGo();
  // Opened by its path as the run's own thread opened it, then known by
  // what it is: a path renamed or replaced since names another directory,
  // and nothing is opened beneath that.
  const OpenAnswer answer =
      counted_.open(rootLease_, [&] { return system_.openDirectory(root.path.c_str()); });
  if (answer.handle < 0) return -1;
  rootLease_.stand();  // this thread's own: no other thread waits in its gate
  const FileFacts facts = system_.fileFacts(answer.handle);
  if (facts.error != 0 || facts.device != root.device || facts.inode != root.inode) {
    system_.close(answer.handle);
    rootLease_.letGo();
    return -1;
  }
  rootHandle_ = answer.handle;
  rootDevice_ = root.device;
  rootInode_ = root.inode;
  return rootHandle_;
}

void ScanFiles::giveBackRoom() {
  if (roomTaken_) handOver_.room->fetch_add(1);
  roomTaken_ = false;
}

OpenAnswer ScanFiles::openName(const char* path, bool entry, int beneath) {
  name_.size = 0;
  name_.given = 0;
  name_.waited = false;
  if (resume_ != nullptr && resume_->handle >= 0 && resume_->path == path) {
    // The stream parked for this name: opened again, it would be another
    // reader of the FIFO, so its open file is taken up where it was left.
    name_.handle = std::exchange(resume_->handle, -1);
    name_.lease = std::move(resume_->lease);
    name_.lease.pass();
    name_.size = std::min(resume_->bytes.size(), name_.bytes.size());
    std::memcpy(name_.bytes.data(), resume_->bytes.data(), name_.size);
    resume_ = nullptr;
    return {name_.handle, 0};
  }
  // Where a stream this worker parks would be held: the run's own
  // thread's table.
  DescriptorGate* const parkGate = ownTable() ? handOver_.gate : counted_.gate();
  if (rule_ == StreamRule::Park && !entry && parkGate != nullptr && !parkGate->roomForOneMore()) {
    // A given name may be a stream this worker would keep open for its
    // turn: with descriptors scarce it is left unopened for the run's own
    // thread, which opens it in its turn as one thread does.
    deferred_ = true;
    return {-1, EMFILE};
  }
  if (rule_ == StreamRule::Park && !entry && ownTable()) {
    // Room to hand its stream over without waiting, should it park; with
    // none (the run's own thread has not taken those under way yet), the
    // name is left unopened for it as well.
    if (handOver_.room->fetch_sub(1) <= 0) {
      handOver_.room->fetch_add(1);
      deferred_ = true;
      return {-1, EMFILE};
    }
    roomTaken_ = true;
  }
  const OpenAnswer answer = counted_.open(name_.lease, [&] {
    return beneath >= 0 ? system_.openEntryBeneath(beneath, path)
           : entry      ? system_.openEntryForReading(path)
                        : system_.openForReading(path);
  });
  if (answer.handle < 0) {
    giveBackRoom();
    if (entry && answer.error == ELOOP) replaced_ = true;
    if (rule_ == StreamRule::Park && (answer.error == EMFILE || answer.error == ENFILE)) {
      deferred_ = true;
    }
    return answer;
  }
  name_.handle = answer.handle;
  if (!entry && rule_ == StreamRule::Park) namePath_.assign(path);  // should it park
  return answer;
}

ReadAnswer ScanFiles::read(int handle, std::uint8_t* into, std::size_t count) {
  if (handle >= 0 && handle == name_.handle) return readName(into, count);
  // A list's, or standard input as the list.
  return readWaiting(nullptr, handle, into, count);
}

ReadAnswer ScanFiles::readWaiting(Open* open, int handle, std::uint8_t* into, std::size_t count) {
  if (open != nullptr && !open->waited) {
    // Opened here without waiting, and no read of it has waited: the read
    // itself says whether it would, costing no call to ask.
    const ReadAnswer answer = system_.readWithoutWaiting(handle, into, count);
    if (!answer.wouldWait) return answer;
  } else if (!system_.readWouldWait(handle)) {
    return system_.read(handle, into, count);
  }
  if (beforeWaiting_) beforeWaiting_();
  if (open != nullptr) open->waited = true;
  return system_.read(handle, into, count);
}

ReadAnswer ScanFiles::readWithoutWaiting(int handle, std::uint8_t* into, std::size_t count) {
  return system_.readWithoutWaiting(handle, into, count);
}

FileFacts ScanFiles::fileFacts(int handle) {
  const FileFacts facts = system_.fileFacts(handle);
  if (walkEntry_ && handle >= 0 && handle == name_.handle && facts.error == 0 &&
      facts.kind != FileKind::Regular) {
    replaced_ = true;
  }
  return facts;
}

ReadAnswer ScanFiles::readName(std::uint8_t* into, std::size_t count) {
  Open& open = name_;
  if (open.given < open.size && rule_ == StreamRule::Wait) {
    // A resumed stream: the bytes the worker read come first.
    const std::size_t take = std::min(count, open.size - open.given);
    std::memcpy(into, open.bytes.data() + open.given, take);
    open.given += take;
    return {take, 0};
  }
  if (walkEntry_) {
    if (replaced_) return {0, 0};
    const ReadAnswer answer = system_.readWithoutWaiting(open.handle, into, count);
    if (answer.wouldWait) replaced_ = true;
    return answer;
  }
  if (rule_ == StreamRule::Wait) return readWaiting(&open, open.handle, into, count);
  if (open.size == open.bytes.size()) {
    // A stream read on past the first bytes (the confirming examination
    // reads it to its window): the rest is the run's own thread's to read
    // in its turn, from the bytes kept here on.
    park(false);
    return {0, 0};
  }
  const ReadAnswer answer = system_.readWithoutWaiting(open.handle, into, count);
  if (answer.wouldWait) {
    park(answer.noWriterYet);
    return {0, 0};  // the examination ends; its outcome is no answer
  }
  const std::size_t keep = std::min(answer.count, open.bytes.size() - open.size);
  std::memcpy(open.bytes.data() + open.size, into, keep);
  open.size += keep;
  return answer;
}

void ScanFiles::park(bool noWriterYet) {
  ParkedStream parked{namePath_, std::exchange(name_.handle, -1), std::move(name_.lease),
                      std::string(reinterpret_cast<const char*>(name_.bytes.data()), name_.size),
                      name_.size == 0 && noWriterYet};
  if (ownTable()) {
    // Counted in the run's own thread's table from the send on; the room
    // taken at the open is given back as that thread takes it.
    // Not sent (the kernel short of memory for it), the stream is closed
    // here and never arrives: its name is examined afresh in its turn.
    DescriptorLease there = handOver_.gate->hold();
    const bool sent = system_.handOver(handOver_.socket, parked.handle, tag_);
    system_.close(parked.handle);
    parked.handle = -1;
    parked.lease = std::move(there);  // this table's lease ends
    parked.handedOver = true;
    if (sent) {
      roomTaken_ = false;
      handOver_.sent->fetch_add(1);
    }
    giveBackRoom();
  }
  parked.lease.standLater();  // settled once the stream is handed over
  parked_ = std::move(parked);
}

void ScanFiles::close(int handle) {
  // A parked stream's file stays open for its turn: its handle is no
  // longer the name's.
  Open* const open = handle < 0               ? nullptr
                     : handle == name_.handle ? &name_
                     : handle == list_.handle ? &list_
                                              : nullptr;
  if (open == nullptr) return;
  system_.close(handle);
  open->handle = -1;
  open->lease.letGo();
  if (open == &name_) giveBackRoom();
}

int ScanFiles::currentDirectory(std::string& into) { return directory_.get(system_, into); }

bool ScanFiles::askAgain() { return directory_.askAgain(system_); }

int ScanFiles::listDirectoryBeneath(int directory, const char* relative, DirectoryListing& into,
                                    bool withDevice) {
  DescriptorLease lease;
  return counted_.take(
      lease, [&] { return system_.listDirectoryBeneath(directory, relative, into, withDevice); });
  // The listing has closed its directory: the lease ends here.
}

}  // namespace vorka
