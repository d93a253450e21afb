#include "app/InstallFolder.h"

#include "platform/store/KeyStore.h"

namespace floeplay {

void openInstallerStore() {
  store::KeyStore& s = store::keyStore();
  if (!s.isOpen()) (void)s.open(store::defaultStoreFolder(), kInstallerKey);
}

std::string installFolder() {
  openInstallerStore();
  return store::keyStore().readString(kInstallFolderValue, kNoInstallFolder, kInstallFolderCapacity);
}

bool setInstallFolder(const std::string& folder) {
  openInstallerStore();
  if (folder.size() + 1 > kInstallFolderCapacity) return false;
  return store::keyStore().writeString(kInstallFolderValue, folder);
}

}  // namespace floeplay
