/*
 * Stores rows end to end in one string with their end offsets, and file text in one entry per
 * service. Moving or clearing empties the strings but keeps the service entries, so emptiness is
 * judged by text, not by entries.
 */
#include "Services/Analytics/AnalyticsBatch.h"

namespace Quorzy {

std::string& AnalyticsBatch::TextOf(std::string_view service)
{
    for (File& file : m_files) {
        if (file.service == service) {
            return file.text;
        }
    }
    // The reference returned lasts only until another new service is added, since push_back may
    // move the entries.
    m_files.push_back({std::string(service), {}});
    return m_files.back().text;
}

void AnalyticsBatch::AddLine(std::string_view service, std::string_view line)
{
    std::string& text = TextOf(service);
    text.append(line);
    text += '\n';
}

void AnalyticsBatch::AddRow(std::string_view line)
{
    m_rows.append(line);
    m_rowEnds.push_back(m_rows.size());
}

std::string_view AnalyticsBatch::Row(std::size_t i) const
{
    // Rows "ab" and "cde" have ends 2 and 5, so row 1 starts at 2 and is 3 long. i must be below
    // RowCount().
    const std::size_t begin = i == 0 ? 0 : m_rowEnds[i - 1];
    return std::string_view(m_rows).substr(begin, m_rowEnds[i] - begin);
}

bool AnalyticsBatch::Empty() const
{
    if (!m_rowEnds.empty()) {
        return false;
    }
    for (const File& file : m_files) {
        if (!file.text.empty()) {
            return false;
        }
    }
    return true;
}

void AnalyticsBatch::MoveRowsInto(AnalyticsBatch& to)
{
    // Taken before the append: with 10 characters already there, an end of 5 becomes 15.
    const std::size_t base = to.m_rows.size();
    to.m_rows.append(m_rows);
    for (const std::size_t end : m_rowEnds) {
        to.m_rowEnds.push_back(base + end);
    }
    ClearRows();
}

void AnalyticsBatch::MoveInto(AnalyticsBatch& to)
{
    MoveRowsInto(to);
    MoveTextInto(to);
}

void AnalyticsBatch::MoveTextInto(AnalyticsBatch& to)
{
    for (File& file : m_files) {
        if (!file.text.empty()) {
            to.TextOf(file.service).append(file.text);
            file.text.clear();
        }
    }
}

void AnalyticsBatch::ClearRows()
{
    m_rows.clear();
    m_rowEnds.clear();
}

void AnalyticsBatch::Clear()
{
    ClearRows();
    for (File& file : m_files) {
        file.text.clear();
    }
}

}  // namespace Quorzy
