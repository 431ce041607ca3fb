#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace serialization_detail {

// Stored strings are UTF-8; a stray byte becomes U+FFFD instead of failing the write.
inline std::string Dump(const nlohmann::json& doc, int indent = -1)
{
    return doc.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A member read like a plain record field: absent or null keeps the default.
template <class V>
void ReadField(const nlohmann::json& doc, const char* name, V& out)
{
    if (!doc.is_object()) {
        throw std::invalid_argument("not a JSON object");
    }
    if (const auto it = doc.find(name); it != doc.end() && !it->is_null()) {
        it->get_to(out);
    }
}

template <class S>
std::optional<S> Parse(std::string_view json, std::string_view what)
{
    try {
        return nlohmann::json::parse(json).get<S>();
    } catch (const std::exception& e) {
        spdlog::error("{} is unreadable ({})", what, e.what());
        return std::nullopt;
    }
}

}  // namespace serialization_detail

// A dictionary in its stored JSON shape, {"keys":[...],"values":[...]}: two lists aligned by
// position. Rebuilding takes the first n pairs, n the shorter list's length; a repeated key
// fails the rebuild.
template <class T, class V = void>
class Serialization {
public:
    Serialization() = default;
    explicit Serialization(std::map<T, V> dictionary) : target(std::move(dictionary)) {}

    const std::map<T, V>& ToDictionary() const& { return target; }
    std::map<T, V> ToDictionary() && { return std::move(target); }

    std::string ToJson() const { return serialization_detail::Dump(*this); }
    // Nothing, with a logged error, when the text is not this shape or repeats a key.
    static std::optional<Serialization> FromJson(std::string_view json)
    {
        return serialization_detail::Parse<Serialization>(json, "Dictionary JSON");
    }

    friend void to_json(nlohmann::json& doc, const Serialization& s)
    {
        std::vector<T> keys;
        std::vector<V> values;
        keys.reserve(s.target.size());
        values.reserve(s.target.size());
        for (const auto& [key, value] : s.target) {
            keys.push_back(key);
            values.push_back(value);
        }
        doc = nlohmann::json{{"keys", std::move(keys)}, {"values", std::move(values)}};
    }

    friend void from_json(const nlohmann::json& doc, Serialization& s)
    {
        std::vector<T> keys;
        std::vector<V> values;
        serialization_detail::ReadField(doc, "keys", keys);
        serialization_detail::ReadField(doc, "values", values);
        std::map<T, V> rebuilt;
        const std::size_t n = std::min(keys.size(), values.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (!rebuilt.emplace(std::move(keys[i]), std::move(values[i])).second) {
                throw std::invalid_argument("a key is repeated in \"keys\"");
            }
        }
        s.target = std::move(rebuilt);
    }

private:
    std::map<T, V> target;
};

// A list in its stored JSON shape, {"target":[...]}.
template <class T>
class Serialization<T, void> {
public:
    Serialization() = default;
    explicit Serialization(std::vector<T> list) : target(std::move(list)) {}

    const std::vector<T>& ToList() const& { return target; }
    std::vector<T> ToList() && { return std::move(target); }

    std::string ToJson() const { return serialization_detail::Dump(*this); }
    // Nothing, with a logged error, when the text is not this shape.
    static std::optional<Serialization> FromJson(std::string_view json)
    {
        return serialization_detail::Parse<Serialization>(json, "List JSON");
    }

    friend void to_json(nlohmann::json& doc, const Serialization& s) { doc = nlohmann::json{{"target", s.target}}; }
    friend void from_json(const nlohmann::json& doc, Serialization& s)
    {
        std::vector<T> list;
        serialization_detail::ReadField(doc, "target", list);
        s.target = std::move(list);
    }

private:
    std::vector<T> target;
};
