#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace eng {

// Component factories by type name, for prefabs.
class ComponentRegistry {
public:
    using Factory = std::unique_ptr<Component> (*)();
    static void Register(std::string_view typeName, Factory factory);
    static std::unique_ptr<Component> Create(std::string_view typeName);
    static bool Has(std::string_view typeName);
    static std::vector<std::string> Names();
};

template <class T>
struct ComponentRegistrar {
    explicit ComponentRegistrar(std::string_view typeName)
    {
        ComponentRegistry::Register(typeName, [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
    }
};

}  // namespace eng

#define ENG_CONCAT_INNER(a, b) a##b
#define ENG_CONCAT(a, b) ENG_CONCAT_INNER(a, b)

// In the class body: the name prefabs use for this component.
#define ENG_COMPONENT(Name)                                           \
public:                                                               \
    static constexpr std::string_view TYPE_NAME = Name;               \
    std::string_view TypeName() const override { return TYPE_NAME; }

// In the source file, at namespace scope (sources compiled together still get a name each).
#define ENG_REGISTER_COMPONENT(Type) \
    static const ::eng::ComponentRegistrar<Type> ENG_CONCAT(s_componentRegistrar_, __COUNTER__){Type::TYPE_NAME};
