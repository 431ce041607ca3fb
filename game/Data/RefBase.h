#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <spdlog/spdlog.h>

#include "Data/D2TableMgr.h"
#include "Data/EnumParse.h"

// A row object of a reference table. Subclasses read their typed columns in LoadByLine.
class RefBase {
public:
    explicit RefBase(std::string_view className) : m_className(className) {}
    virtual ~RefBase() = default;
    RefBase(const RefBase&) = default;
    RefBase& operator=(const RefBase&) = default;
    RefBase(RefBase&&) = default;
    RefBase& operator=(RefBase&&) = default;

    virtual std::string_view GetFirstKeyName() const { return "refbase"; }
    // The base keeps the row being read; subclasses call it first, then read their columns.
    virtual void LoadByLine(const D2Row& _value, int _line);

    // Position counter of the row, used in messages.
    int line = 0;
    // Columns of the row being read; set while one row is read, cleared right after.
    static inline const D2Row* lineValue = nullptr;

    // Row bracket used by the table loader: a row that fails is logged and not stored.
    static void BeginRow();
    static void FailRow(std::string reason);
    static bool EndRow();

    // Key conversion: integer keys parse the decimal text (0 when it does not parse), string keys take
    // the text, enumeration keys need a member name.
    static bool ConvertKey(const std::string* text, int& key);
    static bool ConvertKey(const std::string* text, std::string& key);
    template <NamedEnum E>
    static bool ConvertKey(const std::string* text, E& key)
    {
        if (text == nullptr) {
            return false;
        }
        const auto value = ParseEnumName<E>(Trim(*text));
        if (value) {
            key = *value;
        }
        return value.has_value();
    }

    static std::string_view Trim(std::string_view text);
    static std::optional<std::int32_t> ParseInt32(std::string_view text);
    static std::optional<std::int64_t> ParseInt64(std::string_view text);
    static std::optional<double> ParseDouble(std::string_view text);
    static std::optional<bool> ParseBool(std::string_view text);

    // Parses one trimmed piece as T (enumeration, string, float, int, bool or 64-bit int); the empty
    // text gives the empty string or T's default; a failure is logged and gives nothing.
    template <class T>
    static std::optional<T> ParseValue(std::string_view _value)
    {
        if (_value.empty()) {
            return T{};
        }
        const std::string_view text = Trim(_value);
        std::optional<T> result;
        if constexpr (NamedEnum<T>) {
            result = ParseEnumName<T>(text);
        } else if constexpr (std::is_same_v<T, std::string>) {
            result = std::string(text);
        } else if constexpr (std::is_same_v<T, float>) {
            if (const auto d = ParseDouble(text)) {
                result = static_cast<float>(*d);
            }
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            result = ParseInt32(text);
        } else if constexpr (std::is_same_v<T, bool>) {
            result = ParseBool(text);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            result = ParseInt64(text);
        } else {
            return std::nullopt;
        }
        if (!result) {
            spdlog::error("ParseValue type:{0}, value:{1}, failed: {2}", TypeName<T>(), text,
                          "Input string was not in a correct format.");
        }
        return result;
    }

    // Splits a given text and parses every piece; pieces that do not parse are logged and left out.
    template <class T>
    static std::vector<T> GetList(std::string_view orgi, char separator)
    {
        std::vector<T> list;
        if (orgi.empty()) {
            spdlog::error("原字符串{0}：为空", orgi);
            return list;
        }
        std::size_t start = 0;
        while (true) {
            const std::size_t end = orgi.find(separator, start);
            const std::string_view piece =
                orgi.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
            if (auto value = ParseValue<T>(piece)) {
                list.push_back(std::move(*value));
            } else {
                spdlog::error("字符串转换失败,原字符串为{0}", orgi);
            }
            if (end == std::string_view::npos) {
                break;
            }
            start = end + 1;
        }
        return list;
    }

protected:
    // Column readers over lineValue. A missing column is logged and gives the default.
    std::int32_t GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    double GetDouble(std::string_view key) const;
    bool GetBool(std::string_view key) const;
    std::string GetString(std::string_view key) const;

    // Member by name ignoring case; an unknown name is logged and gives the member 0; a missing column
    // fails the row.
    template <NamedEnum E>
    E GetEnum(std::string_view key) const
    {
        const std::string* value = FindColumn(key);
        if (value == nullptr) {
            FailRow(fmt::format("column {0} of enumeration {1} is missing", key, EnumTypeName(E{})));
            return E{};
        }
        if (value->empty()) {
            return E{};
        }
        if (const auto member = ParseEnumName<E>(*value)) {
            return *member;
        }
        spdlog::error("字段名{0}:填写错误 {1}枚举不存在{2}这个值, 将返回一个默认值", key, EnumTypeName(E{}), *value);
        return E{};
    }

    // Values separated by ";".
    template <class T>
    std::vector<T> GetList(std::string_view key) const
    {
        const std::string* value = FindColumn(key);
        if (value == nullptr || value->empty()) {
            return {};
        }
        return GetList<T>(*value, ';');
    }

private:
    // The column's value, or nothing after logging the missing column.
    const std::string* FindColumn(std::string_view key) const;

    template <class T>
    static std::string_view TypeName()
    {
        if constexpr (NamedEnum<T>) {
            return EnumTypeName(T{});
        } else if constexpr (std::is_same_v<T, std::string>) {
            return "string";
        } else if constexpr (std::is_same_v<T, float>) {
            return "float";
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            return "int";
        } else if constexpr (std::is_same_v<T, bool>) {
            return "bool";
        } else {
            return "long";
        }
    }

    std::string_view m_className;
    static inline std::string s_rowFailure;
    static inline bool s_rowFailed = false;
};
