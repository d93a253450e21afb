#include "platform/store/KeyStore.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdlib>
#include <string>

#include "platform/file/OutsideFile.h"

namespace floeplay::store {

namespace {
constexpr size_t kMaxStoreFileBytes = 1u << 20;  // the store holds one short value
}  // namespace

std::string defaultStoreFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && home[0] ? home : g_get_home_dir()) + "/.config";
  }
  return base + "/floeplay";
}

KeyStore::~KeyStore() {
  close();
}

void KeyStore::close() {
  if (file_) g_key_file_free(file_);
  file_ = nullptr;
}

bool KeyStore::open(const std::string& folder, std::string_view key) {
  close();
  path_ = folder + "/" + kStoreFileName;
  key_ = std::string(key);
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return false;
  file_ = g_key_file_new();
  GError* error = nullptr;
  // Read through the program's own opening of outside files: only a regular file of a sane size, never a wait
  // on a named pipe. Anything else is an empty store.
  std::string text;
  const bool read = file::readWholeFile(path_, kMaxStoreFileBytes, text) == file::ReadStatus::Ok;
  if (!read || !g_key_file_load_from_data(file_, text.data(), text.size(), G_KEY_FILE_KEEP_COMMENTS, &error)) {
    g_clear_error(&error);
    g_key_file_free(file_);
    file_ = g_key_file_new();
  }
  if (g_key_file_has_group(file_, key_.c_str())) return true;
  // A key file cannot hold an empty group unless it gets an entry, so mark the key as created.
  g_key_file_set_comment(file_, nullptr, nullptr, " Floeplay's per-user settings store", nullptr);
  g_key_file_set_string(file_, key_.c_str(), "created", "1");
  g_key_file_remove_key(file_, key_.c_str(), "created", nullptr);
  if (!save()) {
    close();
    return false;
  }
  return true;
}

std::string KeyStore::readString(std::string_view value, std::string_view fallback, size_t capacity) const {
  if (!file_) return std::string(fallback);
  gchar* text = g_key_file_get_string(file_, key_.c_str(), std::string(value).c_str(), nullptr);
  if (!text) return std::string(fallback);
  std::string result(text);
  g_free(text);
  if (result.size() + 1 > capacity) return std::string(fallback);
  return result;
}

bool KeyStore::writeString(std::string_view value, std::string_view text) {
  if (!file_) return false;
  g_key_file_set_string(file_, key_.c_str(), std::string(value).c_str(), std::string(text).c_str());
  return save();
}

bool KeyStore::save() {
  // g_key_file_save_to_file writes a temporary file and renames it, so the old store survives a failed write.
  return g_key_file_save_to_file(file_, path_.c_str(), nullptr) == TRUE;
}

namespace {
KeyStore gKeyStore;
}  // namespace

KeyStore& keyStore() {
  return gKeyStore;
}

}  // namespace floeplay::store
