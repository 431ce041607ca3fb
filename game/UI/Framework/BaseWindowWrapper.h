#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "UI/Framework/BaseWindow.h"
#include "UI/Framework/WindowMgr.h"

// The base of every concrete window X (class X : public BaseWindowWrapper<X>): typed access to its one
// instance. Reading Instance makes the window (hidden) if needed but never opens it.
template <class T>
class BaseWindowWrapper : public BaseWindow {
public:
    static T* Instance()
    {
        if (!instance_) {
            instance_ = dynamic_cast<T*>(WindowMgr::Instance().GetWindow(T::TYPE_NAME));
        }
        return instance_.Get();
    }

private:
    static inline eng::Ref<T> instance_;
};
