#pragma once

#include "Frame/Singleton.h"
#include "Frame/SingletonMonoBehavior.h"

// The services bundle keeps its own names for the singleton bases; they behave exactly like the game's.
namespace Quorzy::Bundles::Internal {
using ISingleton = ::ISingleton;
template <class T>
using Singleton = ::Singleton<T>;
template <class T>
using SingletonMonoBehavior = ::SingletonMonoBehavior<T>;
}  // namespace Quorzy::Bundles::Internal
