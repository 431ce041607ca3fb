#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/ComponentRegistry.h"

namespace eng {
class Material;
}

// The colour materials of the gecko template, indexed by the gecko's colour 0 to 6.
// Template settings: bodyFlashMaterials, colorBodyMaterials (lists of material names), lineMat, greenLineMat,
// redLineMat (material names).
class ColorProxy : public eng::Component {
    ENG_COMPONENT("ColorProxy")
public:
    std::vector<std::shared_ptr<eng::Material>> bodyFlashMaterials;
    std::vector<std::shared_ptr<eng::Material>> colorBodyMaterials;
    std::shared_ptr<eng::Material> lineMat;
    std::shared_ptr<eng::Material> greenLineMat;
    std::shared_ptr<eng::Material> redLineMat;

    void Load(const nlohmann::json& settings) override;

    // A list of material names in template settings; a missing material keeps its place, empty, so the
    // colour indices stay right.
    static void ReadMaterials(const nlohmann::json& settings, std::string_view key,
                              std::vector<std::shared_ptr<eng::Material>>& out);
    static void ReadMaterial(const nlohmann::json& settings, std::string_view key,
                             std::shared_ptr<eng::Material>& out);
};
