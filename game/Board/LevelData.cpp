/*
 * Converts a level between JSON text and LevelData; parsing is left to LevelJsonReader, while
 * writing builds a JSON tree and dumps it.
 */
#include "Board/LevelData.h"

#include <nlohmann/json.hpp>

#include "Board/LevelJsonReader.h"

std::optional<LevelData> LevelData::FromJson(std::string_view text, std::string* error)
{
    std::string reason;
    auto level = LevelJsonReader::Read(text, reason);
    // The caller's error text is written on failure and left untouched on success.
    if (!level && error) {
        *error = std::move(reason);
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
    // nlohmann objects sort their keys, so Arrows comes out ahead of XSize and YSize.
    nlohmann::json doc = nlohmann::json::object();
    doc["XSize"] = XSize;
    doc["YSize"] = YSize;
    doc["Arrows"] = std::move(arrows);
    return doc;
}

std::string LevelData::ToJsonText() const { return ToJson().dump(); }
