// The per-user key store: one key file in the user's config folder holding named keys (groups) of string values.
// It stands where the installer's registry value stands.
#pragma once

#include <string>
#include <string_view>

typedef struct _GKeyFile GKeyFile;

namespace floeplay::store {

// File name of the key file inside the store folder.
constexpr const char* kStoreFileName = "store.ini";

// $XDG_CONFIG_HOME/floeplay, or ~/.config/floeplay when XDG_CONFIG_HOME is unset, empty or not absolute.
std::string defaultStoreFolder();

class KeyStore {
 public:
  KeyStore() = default;
  KeyStore(const KeyStore&) = delete;
  KeyStore& operator=(const KeyStore&) = delete;
  ~KeyStore();

  // Opens `key` in the key file of `folder`, creating the folder, the file and the key when missing. A file that
  // cannot be parsed is treated as empty (and replaced on the next write). False when the key cannot be created.
  bool open(const std::string& folder, std::string_view key);
  void close();
  bool isOpen() const { return file_ != nullptr; }

  // The value's text, or `fallback` when the store is not open, the value is missing or it does not fit in
  // `capacity` bytes with its terminating zero.
  std::string readString(std::string_view value, std::string_view fallback, size_t capacity) const;
  // Sets the value and writes the key file (temporary file + rename). False when it cannot be written.
  bool writeString(std::string_view value, std::string_view text);

 private:
  bool save();

  GKeyFile* file_ = nullptr;
  std::string path_;
  std::string key_;
};

// The process's store, opened by the entry point and kept open for the life of the process.
KeyStore& keyStore();

}  // namespace floeplay::store
