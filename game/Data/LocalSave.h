#pragma once

#include <concepts>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "Data/Serialization.h"
#include "engine/store/Prefs.h"

// A value whose text form is a store key: an enumeration with a ToString beside it that gives the
// member name. With
//     enum class TaskType { Login = 0, ... };
//     std::string_view ToString(TaskType type);   // "Login", ...
// LocalSave::SetInt(TaskType::Login, 3) writes the key "Login".
template <class T>
concept LocalSaveKey = requires(const T& obj) {
    { std::string(ToString(obj)) } -> std::same_as<std::string>;
};

// Typed access to the preferences store. Booleans are integers 1/0; 64-bit integers and doubles
// are decimal text (dot as decimal separator) that reads back exactly; lists are {"target":[...]}.
// Reading never fails: absent keys, other kinds and unreadable text give the default.
class LocalSave {
public:
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static void SetInt(std::string_view key, std::int32_t value);

    // Any stored value other than 1 is false.
    static bool GetBool(std::string_view key, bool defaultValue = false);
    static void SetBool(std::string_view key, bool value);

    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetFloat(std::string_view key, float value);

    static std::int64_t GetLong(std::string_view key, std::int64_t defaultValue = 0);
    static void SetLong(std::string_view key, std::int64_t value);

    static double GetDouble(std::string_view key, double defaultValue = 0.0);
    static void SetDouble(std::string_view key, double value);
    // How GetDouble reads a stored text; nothing for a text it would not accept.
    static std::optional<double> ParseDoubleText(std::string_view text);

    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string_view value);

    template <LocalSaveKey K>
    static std::int32_t GetInt(const K& obj, std::int32_t defaultValue = 0)
    {
        return GetInt(std::string(ToString(obj)), defaultValue);
    }
    template <LocalSaveKey K>
    static void SetInt(const K& obj, std::int32_t value)
    {
        SetInt(std::string(ToString(obj)), value);
    }
    template <LocalSaveKey K>
    static std::int64_t GetLong(const K& obj, std::int64_t defaultValue = 0)
    {
        return GetLong(std::string(ToString(obj)), defaultValue);
    }
    template <LocalSaveKey K>
    static void SetLong(const K& obj, std::int64_t value)
    {
        SetLong(std::string(ToString(obj)), value);
    }
    template <LocalSaveKey K>
    static double GetDouble(const K& obj, double defaultValue = 0.0)
    {
        return GetDouble(std::string(ToString(obj)), defaultValue);
    }
    template <LocalSaveKey K>
    static void SetDouble(const K& obj, double value)
    {
        SetDouble(std::string(ToString(obj)), value);
    }

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);

    // For per-level and per-gecko state: a value equal to the default it is read with removes the key
    // instead, so the store holds only what differs from a first run and does not grow with every level.
    static void SetIntOrDelete(std::string_view key, std::int32_t value, std::int32_t defaultValue);
    static void SetBoolOrDelete(std::string_view key, bool value, bool defaultValue);

    // Absent or empty gives an empty list; unreadable text is logged and gives an empty list too
    // (the stored text is left as it is).
    template <class T>
    static std::vector<T> GetList(std::string_view key)
    {
        const std::string text = eng::Prefs::GetString(key);
        if (text.empty()) {
            return {};
        }
        try {
            return nlohmann::json::parse(text).get<Serialization<T>>().ToList();
        } catch (const std::exception& e) {
            spdlog::error("LocalSave: list \"{}\" is unreadable ({}); an empty list is used", key, e.what());
            return {};
        }
    }
    template <class T>
    static void SetList(std::string_view key, const std::vector<T>& list)
    {
        SetString(key, Serialization<T>(list).ToJson());
    }

    static void DeleteAll();
    static void SaveAll();
};
