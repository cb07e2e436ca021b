// The registry store: a small per-user store of named values in folders, kept in one plain
// ASCII file, $XDG_CONFIG_HOME/zarvo/registry (XDG_CONFIG_HOME when it is an absolute path,
// else $HOME/.config). The folder is made 0700 and the file 0600.
//
// Folder and value names are opaque texts compared without regard to case (ASCII and the
// letters of Windows-1252), never paths. Writers take an exclusive lock on "registry.lock",
// read the file afresh, change it, write a temporary file, flush it, rename it over the store
// and flush the folder, so a reader (who takes no lock) sees the old store or the new one,
// whole, and two programs writing at once lose nothing. Readers keep the parsed store and read
// the file again only when another writer has replaced it.
//
// A damaged store (see ParseRegistryStore) reads as empty and is reported on stderr with its
// file and line; the next write sets it aside, unchanged, as "registry.damaged" and starts a
// new store. A store of a newer format version is never rewritten.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace zarvo::platform::os {

// ---- Values -----------------------------------------------------------------------------------
struct RegistryValue {
  enum class Type : std::uint8_t { Integer, Text };
  Type type = Type::Integer;
  std::int32_t integer = 0;  // Integer
  std::string text;          // Text: any bytes but zero
  bool operator==(const RegistryValue&) const = default;
};

// Orders names as the store compares them: without regard to case.
struct RegistryNameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};
using RegistryFolder = std::map<std::string, RegistryValue, RegistryNameLess>;
using RegistryStore = std::map<std::string, RegistryFolder, RegistryNameLess>;

// ---- The user's store -------------------------------------------------------------------------
// The value stored under folder and name; null when there is none (or the store is damaged or
// newer). The value stays valid until the next call into the store.
const RegistryValue* FindRegistryValue(std::string_view folder, std::string_view name);
// Stores a value (replacing one of the same names); false when it could not be stored.
bool StoreRegistryValue(std::string_view folder, std::string_view name, const RegistryValue& value);
// The store's file; empty when neither XDG_CONFIG_HOME nor a home folder gives one.
std::string RegistryFilePath();

// ---- The file format --------------------------------------------------------------------------
inline constexpr int kRegistryVersion = 1;
inline constexpr std::size_t kMaxRegistryBytes = 16u << 20;

struct RegistryParse {
  enum class Status { Ok, Damaged, Newer };
  Status status = Status::Ok;
  RegistryStore store;  // Ok only
  int line = 0;         // Damaged: the first bad line (1 for the version line)
  std::string reason;   // Damaged
};
// Reads a store file's text; anything that is not exactly the format is damage.
RegistryParse ParseRegistryStore(std::string_view text);
// The text of a store, as ParseRegistryStore reads it back.
std::string FormatRegistryStore(const RegistryStore& store);

// ---- Tests ------------------------------------------------------------------------------------
// Called by a write once its temporary file is complete and flushed, before it replaces the
// store (a test ends the process here); null for none.
void SetRegistryWriteHook(void (*hook)());

}  // namespace zarvo::platform::os
