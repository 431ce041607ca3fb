#include "Board/LevelData.h"

#include <nlohmann/json.hpp>

namespace {

bool ReadInt(const nlohmann::json& obj, const char* name, std::int32_t& out)
{
    const auto it = obj.find(name);
    if (it == obj.end()) {
        return true;
    }
    if (!it->is_number_integer()) {
        return false;
    }
    out = it->get<std::int32_t>();
    return true;
}

}  // namespace

std::optional<LevelData> LevelData::FromJson(std::string_view text)
{
    const nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        return std::nullopt;
    }
    return FromJson(doc);
}

std::optional<LevelData> LevelData::FromJson(const nlohmann::json& doc)
{
    if (!doc.is_object()) {
        return std::nullopt;
    }
    LevelData level;
    if (!ReadInt(doc, "XSize", level.XSize) || !ReadInt(doc, "YSize", level.YSize)) {
        return std::nullopt;
    }
    const auto arrows = doc.find("Arrows");
    if (arrows != doc.end() && !arrows->is_null()) {
        if (!arrows->is_array()) {
            return std::nullopt;
        }
        level.Arrows.reserve(arrows->size());
        for (const nlohmann::json& a : *arrows) {
            if (!a.is_object()) {
                return std::nullopt;
            }
            ArrowData arrow;
            if (!ReadInt(a, "Dx", arrow.Dx) || !ReadInt(a, "Dy", arrow.Dy) || !ReadInt(a, "X", arrow.X) ||
                !ReadInt(a, "Y", arrow.Y) || !ReadInt(a, "BendCount", arrow.BendCount)) {
                return std::nullopt;
            }
            const auto indices = a.find("Indices");
            if (indices != a.end() && !indices->is_null()) {
                if (!indices->is_array()) {
                    return std::nullopt;
                }
                arrow.Indices.reserve(indices->size());
                for (const nlohmann::json& i : *indices) {
                    if (!i.is_number_integer()) {
                        return std::nullopt;
                    }
                    arrow.Indices.push_back(i.get<std::int32_t>());
                }
            }
            level.Arrows.push_back(std::move(arrow));
        }
    }
    return level;
}

nlohmann::json LevelData::ToJson() const
{
    nlohmann::json arrows = nlohmann::json::array();
    for (const ArrowData& a : Arrows) {
        arrows.push_back({{"Dx", a.Dx}, {"Dy", a.Dy}, {"X", a.X}, {"Y", a.Y}, {"Indices", a.Indices},
                          {"BendCount", a.BendCount}});
    }
    nlohmann::json doc = nlohmann::json::object();
    doc["XSize"] = XSize;
    doc["YSize"] = YSize;
    doc["Arrows"] = std::move(arrows);
    return doc;
}

std::string LevelData::ToJsonText() const { return ToJson().dump(); }
