#pragma once
// The file system of one thread of a run: the system seam, with what the
// run decides around its calls in this one place. Every open and listing
// takes a descriptor through the run's gate; the current directory is
// asked once; a walk entry is opened without following a link and read
// without waiting; and a read of a given name that would wait for another
// program (a pipe, FIFO or terminal without bytes yet) waits, parks or
// counts as a replaced entry, by the rule of the thread.
//
// Its parts apart: the descriptors it takes (counted_files.h), the stream
// a worker parks (parked_stream.h), the walk's directory (walk_root_file.h),
// the current directory asked once (current_directory_once.h); every call it does not change passes
// on to the system beneath (ForwardingFileSystem).
//
// One instance belongs to one thread; the seam under it may serve several.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/signature.h"
#include "scan/engine/counted_files.h"
#include "scan/engine/current_directory_once.h"
#include "scan/engine/descriptor_gate.h"
#include "scan/engine/parked_stream.h"
#include "scan/engine/walk_root_file.h"
#include "scan/record/walk_root.h"
#include "system/file_system.h"
#include "system/forwarding_file_system.h"

namespace vorka {

// What a read of a given name that would wait for another program does.
enum class StreamRule : std::uint8_t {
  Wait,  // tells beforeWaiting, then waits: the run's own thread
  Park,  // stops at once and keeps the open file for the run's own thread: a worker
};
// Under StreamRule::Park, an open refused for want of descriptors with none
// to wait for (those held are standing) defers the name to the run's own
// thread too: it examines the name in its turn, as one thread would.

// How a worker with a descriptor table of its own parks a stream: its
// descriptor is sent over socket to the run's own thread's table, where it
// counts in gate (the gate of that table); room counts the hand-overs that
// may still be under way (each taken before a given name is opened, given
// back once the name has not parked or its stream is taken), so that a
// send never waits.
// sent counts the descriptors sent.
struct HandOver {
  int socket = -1;
  DescriptorGate* gate = nullptr;
  std::atomic<int>* room = nullptr;
  std::atomic<std::uint64_t>* sent = nullptr;
};

class ScanFiles final : public ForwardingFileSystem {
 public:
  // Over system (the calling thread's), its descriptors counted in gate
  // (none: a run of one thread, which has nothing to count them against);
  // given names' streams by rule.
  ScanFiles(FileSystem& system, DescriptorGate* gate, StreamRule rule);
  // Closes every file still open through it.
  ~ScanFiles() override;
  ScanFiles(const ScanFiles&) = delete;
  ScanFiles& operator=(const ScanFiles&) = delete;

  // Called before a read that waits for another program: a list's, or a
  // given name's under StreamRule::Wait.
  void setBeforeWaiting(std::function<void()> beforeWaiting) {
    beforeWaiting_ = std::move(beforeWaiting);
  }
  // Called when an open or a listing of this thread (StreamRule::Wait) is
  // refused for want of descriptors with none to wait for: true when it
  // closed one (a parked stream), and the open is then tried again.
  void setOnStarved(std::function<bool()> closeOne) { counted_.setOnStarved(std::move(closeOne)); }

  // This worker has a descriptor table of its own (its gate counts that
  // table): a stream it parks goes by handOver, and a walk entry is opened
  // beneath its walk's directory opened again in this table by its path,
  // when that is the same directory (its device and inode), else deferred
  // to the run's own thread. Set before the first name.
  void handOverTo(const HandOver& handOver) { handOver_ = handOver; }
  bool ownTable() const { return handOver_.socket >= 0; }
  // The system beneath, for the descriptors this file system does not
  // hold (those handed over from a worker's table).
  FileSystem& beneath() { return system_; }
  // The tag a stream the next name parks is handed over with.
  void tagNext(std::uint64_t tag) { tag_ = tag; }

  // The examination of one name begins: opens are entry opens and a read
  // that would wait marks it replaced (walkEntry), or given-name opens
  // under the thread's rule. A walk entry's path that begins with the
  // prefix of root (its walk's directory) is opened beneath root's handle,
  // following no link at any part. resume, if any, is a parked stream of
  // this name: an open of its path answers with its file, whose reads give
  // its bytes first. Ends with endName.
  void beginName(bool walkEntry, ParkedStream* resume = nullptr, const WalkRoot* root = nullptr);
  // The examination has ended (its file closed): the parked stream it was
  // given and did not open again is closed.
  void endName();
  // Whether the walk entry examined was no regular file any more: a link
  // (its open refused with ELOOP), or a FIFO or device (a read that would
  // have waited). It then gets no record.
  bool replaced() const { return replaced_; }
  // The stream the last name parked (StreamRule::Park), if it did; its
  // outcome is then no answer. Its lease is marked standing: once the
  // stream is handed over, the caller calls the gate's settleStanding().
  std::optional<ParkedStream> takeParked();
  bool parked() const { return parked_.has_value(); }
  // Whether the last name was deferred to the run's own thread (see
  // above); its outcome is then no answer.
  bool deferred() const { return deferred_; }
  // closeIfUntouched (parked_stream.h) of parked, a stream of a later
  // name, through the system beneath.
  bool closeIfUntouched(ParkedStream& parked) { return vorka::closeIfUntouched(system_, parked); }

  // Opens a list of names: its descriptor standing while it is read.
  OpenAnswer openList(const char* path);
  // Opens path as a walk's directory (openDirectory), one at a time, its
  // descriptor standing until closeWalkRoot: the names found in it are
  // opened beneath it while they wait for their turn. The walk's root, or
  // none when path is no directory to walk. It lives as long as this file
  // system, so a worker still at a name of the walk when the run stops
  // has it still.
  const WalkRoot* openWalkRoot(const std::string& path);
  void closeWalkRoot();

  // Asks the system again for the current directory, for the answers after
  // this; true when its answer is not the one held (the directory was
  // removed or renamed since it was asked).
  bool askAgain();

  OpenAnswer openForReading(const char* path) override;
  OpenAnswer openEntryForReading(const char* path) override;
  // A walk entry that is no regular file any more (a device put in its
  // place) counts as replaced, and its reads give nothing more.
  FileFacts fileFacts(int handle) override;
  // By the rule of the handle: a list's, or standard input, waits after
  // beforeWaiting; a walk entry's answers wouldWait; a given name's waits
  // or parks. A resumed stream's bytes come first.
  ReadAnswer read(int handle, std::uint8_t* into, std::size_t count) override;
  ReadAnswer readWithoutWaiting(int handle, std::uint8_t* into, std::size_t count) override;
  void close(int handle) override;
  // The first answer, the directory or the errno, is the answer every time
  // until askAgain.
  int currentDirectory(std::string& into) override;
  // Lists relative beneath directory, its descriptor taken through the
  // gate for the listing.
  int listDirectoryBeneath(int directory, const char* relative, DirectoryListing& into,
                           bool withDevice) override;
  OpenAnswer openEntryBeneath(int directory, const char* relative) override {
    return openName(relative, true, directory);
  }

 private:
  // A file open through this file system: a list's, or a name's.
  struct Open {
    int handle = -1;
    DescriptorLease lease;
    // A name's bytes read so far (under StreamRule::Park), or a resumed
    // stream's bytes, of which `given` have been read again.
    std::array<std::uint8_t, kHeaderProbeSize> bytes{};
    std::size_t size = 0;
    std::size_t given = 0;
    // A read of it has waited: its reads wait from then on, so whether the
    // next would is asked of the system (readWouldWait).
    bool waited = false;
  };
  // Opens a name's file: path, or beneath the open directory by path.
  OpenAnswer openName(const char* path, bool entry, int beneath = -1);
  // Parks the name's file, whose read would wait (for a FIFO's first
  // writer when noWriterYet): its bytes and lease go to parked_.
  void park(bool noWriterYet);
  // The walk's directory root in this thread's table: root's handle, or,
  // with a table of its own, the same directory opened again here (-1:
  // none could be, the entry is deferred).
  int rootHere(const WalkRoot& root);
  // Gives back the hand-over room the name's open took, if it took one.
  void giveBackRoom();
  // Reads the name's file as the thread's rule says.
  ReadAnswer readName(std::uint8_t* into, std::size_t count);
  // Reads handle, telling beforeWaiting first when the read would wait:
  // open, a name's file, is asked by a read without waiting until one of
  // its reads has waited; any other handle (a list, standard input), and
  // open from then on, by readWouldWait.
  ReadAnswer readWaiting(Open* open, int handle, std::uint8_t* into, std::size_t count);
  CountedFiles counted_;  // the descriptors of its opens and listings
  StreamRule rule_;
  std::function<void()> beforeWaiting_;
  Open name_;                           // the file of the name being examined, if open
  Open list_;                           // the list being read, if open
  WalkRootFile walkRootFile_;           // the walk's directory, if open
  const WalkRoot* walkRoot_ = nullptr;  // the walk of the name being examined
  std::string namePath_;                // the name's file as opened (StreamRule::Park)
  bool walkEntry_ = false;
  bool replaced_ = false;
  bool deferred_ = false;
  ParkedStream* resume_ = nullptr;
  std::optional<ParkedStream> parked_;
  CurrentDirectoryOnce directory_;
  HandOver handOver_;       // with a table of its own
  std::uint64_t tag_ = 0;   // of the name being examined
  bool roomTaken_ = false;  // the name's open took hand-over room
  int rootHandle_ = -1;     // the walk's directory opened again here
  std::uint64_t rootDevice_ = 0;
  std::uint64_t rootInode_ = 0;
  DescriptorLease rootLease_;
};

}  // namespace vorka
