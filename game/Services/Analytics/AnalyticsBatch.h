#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Quorzy {

// Analytics lines on their way out: the text to append to each service's file and the rows for the
// outbox, each kind in the order the events were logged. Emptying keeps the buffers, so a batch refilled
// every frame stops allocating once it has seen a busy frame.
class AnalyticsBatch {
public:
    // Appends `line` and a line break to the service's file text.
    void AddLine(std::string_view service, std::string_view line);
    void AddRow(std::string_view line);

    std::size_t RowCount() const { return m_rowEnds.size(); }
    std::string_view Row(std::size_t i) const;
    bool Empty() const;

    // Each service with file text, and its text.
    template <class Visit>
    void ForEachFile(Visit&& visit) const
    {
        for (const File& file : m_files) {
            if (!file.text.empty()) {
                visit(std::string_view(file.service), std::string_view(file.text));
            }
        }
    }

    // Appends everything to `to` and empties this batch.
    void MoveInto(AnalyticsBatch& to);
    // Only the rows, or only the file text.
    void MoveRowsInto(AnalyticsBatch& to);
    void MoveTextInto(AnalyticsBatch& to);
    void Clear();
    void ClearRows();

private:
    struct File {
        std::string service;
        std::string text;
    };
    std::string& TextOf(std::string_view service);

    std::vector<File> m_files;  // one per service that has had lines: a handful
    std::string m_rows;
    std::vector<std::size_t> m_rowEnds;
};

}  // namespace Quorzy
