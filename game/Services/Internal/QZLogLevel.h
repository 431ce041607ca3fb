#pragma once

namespace Quorzy::Bundles::Internal {

// How much the services bundle writes: errors only, also warnings, or everything.
enum class QZLogLevel { ERROR = 0, WARNING = 1, DEBUG = 2 };

}  // namespace Quorzy::Bundles::Internal
