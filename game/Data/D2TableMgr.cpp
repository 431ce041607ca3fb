/*
 * Turns tab-separated text into rows keyed by their first field, in one pass over the lines: the
 * field line sets the column names, and usable lines from contentLine on become maps from column
 * name to trimmed value. Line numbers count the non-empty pieces between line feeds, so they can
 * be lower than those an editor shows. Both loaders end in the same parser, and the set of seen
 * keys lives for one call, so nothing carries over between tables.
 */
#include "Data/D2TableMgr.h"

#include <set>

#include "Data/RefBase.h"

namespace {

// The pieces are views into text and stay valid only while its buffer lives. A trailing separator
// yields a last empty piece: "a\t" gives "a" and "", which keeps fields lined up with columns.
std::vector<std::string_view> SplitAt(std::string_view text, char separator, bool dropEmpty)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        const std::string_view piece =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!dropEmpty || !piece.empty()) {
            pieces.push_back(piece);
        }
        if (end == std::string_view::npos) {
            return pieces;
        }
        start = end + 1;
    }
}

}  // namespace

D2Table D2TableMgr::LoadTable(std::string_view tableName, const std::optional<std::string>& tableText,
                              int fieldLine, int contentLine)
{
    if (!tableText) {
        return {};
    }
    return LoadTableByText(tableName, *tableText, fieldLine, contentLine);
}

D2Table D2TableMgr::LoadTableByText(std::string_view tableName, std::string_view tableText, int fieldLine,
                                    int contentLine)
{
    D2Table table;
    std::set<std::string, std::less<>> keys;
    std::vector<std::string> columns;
    bool haveColumns = false;

    // Empty pieces are dropped before numbering, so blank lines do not count; white-space lines do.
    const std::vector<std::string_view> lines = SplitAt(tableText, '\n', true);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const int i = static_cast<int>(index) + 1;
        const std::string_view text = lines[index];
        if (RefBase::Trim(text).empty()) {
            continue;
        }
        if (i == fieldLine) {
            columns.clear();
            for (const std::string_view name : SplitAt(text, '\t', false)) {
                columns.emplace_back(RefBase::Trim(name));
            }
            haveColumns = true;
            continue;
        }
        if (i < contentLine) {
            continue;
        }
        // No row can have been added before the columns are known, so the table returned here is
        // empty.
        if (!haveColumns) {
            spdlog::error("ParseTable fieldCnt null(fieldLine: {0}), name: {1}", fieldLine, tableName);
            return table;
        }
        const std::vector<std::string_view> fields = SplitAt(text, '\t', false);
        if (fields.size() <= 1 && fields.size() < columns.size()) {
            spdlog::error("这是一个空行,表:{0} , 行:{1}", tableName, i);
            continue;
        }
        std::string key(fields.front());
        if (keys.find(key) != keys.end()) {
            spdlog::error("ParseTable add row failed: an item with the same key has already been added, name: {0}, "
                          "key: {1}, line: {2}",
                          tableName, key, i);
            continue;
        }
        D2Row row;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // A short line still fills every column: with three columns, "5\tx" stores an empty
            // third value. Fields beyond the last column are dropped.
            const std::string_view value = c < fields.size() ? RefBase::Trim(fields[c]) : std::string_view();
            row.emplace(columns[c], std::string(value));  // a repeated column name keeps its first value
        }
        // The set takes its copy first, because the next line moves key away.
        keys.insert(key);
        table.emplace_back(std::move(key), std::move(row));
    }
    return table;
}

std::string D2TableMgr::TableNameOf(std::string_view rowClassName)
{
    std::string name(rowClassName.size() > 3 ? rowClassName.substr(3) : std::string_view());
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}
