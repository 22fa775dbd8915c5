#pragma once
// The entries of one directory, as a listing gives them: each entry's name
// (no directory part) and kind, and the device the directory lies on when
// the listing was asked for it. The names lie one after the other in one
// buffer, and each entry takes eight bytes beside it, so that a directory
// of any size takes two blocks of memory, not one a name.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorka {

// What kind of file a directory entry is, as the directory tells it: a
// symbolic link is the link itself, never what it points to.
enum class EntryKind : std::uint8_t { Regular, Directory, SymbolicLink, Other };

class DirectoryListing {
 public:
  // Adds an entry; false, and the listing as it was, when the names would
  // pass 4 GiB or a name 64 KiB (no file system has such).
  bool add(std::string_view name, EntryKind kind);
  std::size_t size() const { return entries_.size(); }
  std::string_view name(std::size_t at) const {
    return std::string_view(names_).substr(entries_[at].offset, entries_[at].length);
  }
  EntryKind kind(std::size_t at) const { return entries_[at].kind; }
  // Puts the entries in the byte order of their names (as unsigned bytes).
  void sortByName();
  // The device (st_dev) of the directory listed, when the listing told it.
  std::optional<std::uint64_t> device() const { return device_; }
  void setDevice(std::uint64_t device) { device_ = device; }

 private:
  struct Entry {
    std::uint32_t offset;
    std::uint16_t length;
    EntryKind kind;
  };
  std::string names_;
  std::vector<Entry> entries_;
  std::optional<std::uint64_t> device_;
};

}  // namespace vorka
