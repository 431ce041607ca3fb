#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/Prefs.h"

// Carries the whole saved game out of the store and back in, as one JSON document:
//     {"format": "gecko-getaway-save", "version": 1, "exported": "2025-03-14T09:30:00",
//      "entries": [{"key": "CurrentLevel", "kind": "int", "value": 12}, ...], "sha256": "<hex of entries>"}
// The digest is taken over the compact text of "entries", so a file cut short or changed by hand is refused.
// Nothing is ever half imported: the document is checked whole first, then the store is replaced in one go
// and the old one kept as a backup.
class SaveTransfer {
public:
    static constexpr std::string_view FORMAT = "gecko-getaway-save";
    static constexpr int VERSION = 1;
    // Far more than a lifetime of play; a larger file is not ours.
    static constexpr std::uintmax_t MAX_FILE_BYTES = 16u << 20;
    static constexpr std::size_t MAX_KEY_BYTES = 256;
    static constexpr std::size_t MAX_TEXT_BYTES = 1u << 20;

    struct Result {
        bool ok = false;
        // For the player or the console: what was done, or why nothing was.
        std::string message;
        std::size_t count = 0;
        std::filesystem::path backup;
    };

    // Every stored value, written to the file through a temporary beside it.
    static Result Export(const std::filesystem::path& file);
    // Checks the file and, when it is sound, makes the store hold exactly its values.
    static Result Import(const std::filesystem::path& file);

    // The document for these entries.
    static std::string ToDocument(const std::vector<eng::Prefs::Entry>& entries);
    // The entries of a document, or why it is refused (the message is empty on success).
    static std::vector<eng::Prefs::Entry> FromDocument(std::string_view text, std::string& error);

    // From a running game, whose managers hold what they read at start-up and write it back: the file is checked
    // now and kept as the pending import, which replaces the store at the next start (ApplyPendingImport).
    static Result StageImport(const std::filesystem::path& file);
    // At start-up, before anything reads the store: a pending import goes in (or is refused) and is removed.
    // Nothing pending: ok with count 0 and no message.
    static Result ApplyPendingImport();
    // "<data folder>/gecko-getaway-import.json".
    static std::filesystem::path PendingImportFile();

    // The check sum of a document: SHA-256 of the compact text of its "entries", in lower-case hex.
    static std::string Digest(std::string_view entriesText);

    // Where the desktop keeps a save when no file is named: "<data folder>/gecko-getaway-save.json".
    static std::filesystem::path DefaultFile();
};
