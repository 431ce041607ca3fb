/*
 * Answers with the installer name from the current service options, without asking the system.
 */
#include "Services/InstallSource.h"

#include "Services/ServiceOptions.h"

namespace Quorzy {

std::string InstallSource::GetPackageInstallerName() { return ServiceOptions::Current().installSource; }

}  // namespace Quorzy
