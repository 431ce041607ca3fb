#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Data/Serialization.h"

// A bare array in the JSON shape {"Items":[...]}.
template <class T>
class JsonUtilityArrays {
public:
    struct Wrapper {
        std::vector<T> Items;

        friend void to_json(nlohmann::json& doc, const Wrapper& w) { doc = nlohmann::json{{"Items", w.Items}}; }
        friend void from_json(const nlohmann::json& doc, Wrapper& w)
        {
            serialization_detail::ReadField(doc, "Items", w.Items);
        }
    };

    // Nothing, with a logged error, when the text is not this shape; absent "Items" is empty.
    static std::optional<std::vector<T>> FromJson(std::string_view json)
    {
        auto wrapper = serialization_detail::Parse<Wrapper>(json, "Items JSON");
        if (!wrapper) {
            return std::nullopt;
        }
        return std::move(wrapper->Items);
    }

    static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false)
    {
        return serialization_detail::Dump(Wrapper{array}, prettyPrint ? 4 : -1);
    }
};
