#pragma once

#include <string>

namespace Quorzy {

// Which installer put the game on the device. The phone asks the system; the desktop answers what the
// command line says (--install-source), by default the store's own installer.
class InstallSource {
public:
    static constexpr const char* RoutinesClassPath = "com.qz.installsource.QZInstallSource";
    static constexpr const char* STORE_INSTALLER = "com.android.vending";

    static std::string GetPackageInstallerName();
};

}  // namespace Quorzy
