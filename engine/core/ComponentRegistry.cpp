/*
 * Maps type names to factory functions so that prefabs can create components from text. Registrars
 * fill the map during static initialization; Create returns null for an unknown name.
 */
#include "engine/core/ComponentRegistry.h"

#include <map>

#include <spdlog/spdlog.h>

namespace eng {

namespace {

// Built on first use, because registrars in other sources may run before this file's own statics
// would be initialized.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Factories()
{
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> factories;
    return factories;
}

}  // namespace

void ComponentRegistry::Register(std::string_view typeName, Factory factory)
{
    auto [it, inserted] = Factories().emplace(std::string(typeName), factory);
    if (!inserted) {
        spdlog::warn("Component type {} registered twice; the first stays", typeName);
    }
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName)
{
    const auto it = Factories().find(typeName);
    return it == Factories().end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(std::string_view typeName) { return Factories().find(typeName) != Factories().end(); }

std::vector<std::string> ComponentRegistry::Names()
{
    std::vector<std::string> names;
    for (const auto& [name, factory] : Factories()) {
        names.push_back(name);
    }
    return names;
}

}  // namespace eng
