#pragma once

#include "Frame/SingletonMonoBehavior.h"

// The services bundle keeps its own singleton bases; they behave exactly like the game's.
namespace Quorzy::Bundles::Internal {

class ISingleton {
public:
    virtual ~ISingleton() = default;
};

template <class T>
class Singleton : public ISingleton {
public:
    static T& Instance()
    {
        static T* instance = new T();  // never released, like the game's managers
        return *instance;
    }

protected:
    Singleton() = default;
};

template <class T>
class SingletonMonoBehavior : public ::SingletonMonoBehavior<T> {};

}  // namespace Quorzy::Bundles::Internal
