#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

// One parsed row: column name -> trimmed value text.
using D2Row = std::map<std::string, std::string, std::less<>>;
// A parsed table: rows by their key (the first field as written), in file order.
using D2Table = std::vector<std::pair<std::string, D2Row>>;

// Parses the tab-separated reference tables and turns their rows into row objects.
// A broken line or row is logged and skipped; parsing never stops the game.
class D2TableMgr {
public:
    static constexpr int FIELD_LINE = 2;
    static constexpr int CONTENT_LINE = 3;

    // An empty table when there is no text asset.
    static D2Table LoadTable(std::string_view tableName, const std::optional<std::string>& tableText, int fieldLine,
                             int contentLine);
    static D2Table LoadTableByText(std::string_view tableName, std::string_view tableText, int fieldLine,
                                   int contentLine);

    // "RefLanguage" -> "language": the resource name of a row class.
    static std::string TableNameOf(std::string_view rowClassName);

    // Every parsed row into a row object of R, stored in R's cacheMap. A failing row is logged and skipped.
    template <class R>
    static bool LoadByTable(const D2Table& _table, std::string_view tableInfo)
    {
        int counter = CONTENT_LINE;
        for (const auto& entry : _table) {
            if (!LoadGenericLineBySelf<R>(entry.second, counter)) {
                spdlog::error("{0}表第{1}行解析错误 字段填写错误或是枚举不存在或是存在空行", tableInfo, counter);
            }
            ++counter;
        }
        return true;
    }

    // Builds one row object and stores it under its converted key (a later equal key replaces it).
    template <class R>
    static bool LoadGenericLineBySelf(const D2Row& _value, int _line)
    {
        R row;
        const auto keyIt = _value.find(row.GetFirstKeyName());
        const std::string* keyText = keyIt == _value.end() ? nullptr : &keyIt->second;
        typename R::KeyType key{};
        R::BeginRow();
        if (!R::ConvertKey(keyText, key)) {
            R::FailRow(fmt::format("{0} has no usable key in column {1}", R::CLASS_NAME, row.GetFirstKeyName()));
        } else {
            row.LoadByLine(_value, _line);
        }
        const bool ok = R::EndRow();
        if (ok) {
            R::cacheMap().Store(std::move(key), std::move(row));
        }
        return ok;
    }
};
