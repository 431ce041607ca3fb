#pragma once

// Base of every manager; carries nothing.
class ISingleton {
public:
    virtual ~ISingleton() = default;
};

// A manager created on first use and kept until the process ends. Main thread only.
template <class T>
class Singleton : public ISingleton {
public:
    static T& Instance()
    {
        static T* instance = new T();  // never released, like the managers it holds
        return *instance;
    }

protected:
    Singleton() = default;
};
