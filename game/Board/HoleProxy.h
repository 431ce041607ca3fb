#pragma once

#include <memory>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace eng {
class Material;
class MeshRenderer;
}  // namespace eng

// The hole a gecko sinks into, coloured like the gecko. The gecko opens, grows and closes it.
// Template settings: materials (one material name per gecko colour).
class HoleProxy : public eng::Component {
    ENG_COMPONENT("HoleProxy")
public:
    static constexpr const char* MODEL_PATH = "Model/SM_Hole_1";

    eng::Ref<eng::MeshRenderer> mesh;
    std::vector<std::shared_ptr<eng::Material>> materials;

    void Awake() override;
    void Load(const nlohmann::json& settings) override;

    // index: the colour of the gecko that sinks.
    void SetData(int index);
    void ClearData();
};
