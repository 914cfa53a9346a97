// The JSON tree on top of a StoreTxn.
//
// A write stores the body's bytes as they came at its path, so a read of
// exactly that path answers the same bytes. A read above stored paths
// assembles an object from them, children in the order they were first
// written; a read or write below a stored path works inside that document's
// text, so every byte around what is read or written stays as stored.
// Stored paths never nest: a write replaces everything below its path.
#pragma once

#include "storage.h"
#include "tree_path.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OnlineService {

// The answer of a read, held as the loaded documents and the text between
// them, so that a large answer can leave piece by piece, never assembled.
class TreeAnswer {
public:
    std::size_t Size() const { return size_; }
    std::string Text() const;
    // Appends about `budget` more bytes to `out`; false once all is given.
    bool Next(std::string& out, std::size_t budget);

private:
    friend std::shared_ptr<TreeAnswer> ReadTreeAnswer(StoreTxn& txn, const TreePath& path);
    struct Part {
        std::string text;                 // used when raw is null
        const std::string* raw = nullptr; // a stored document
    };
    void Add(std::string text);
    void AddRaw(const std::string& raw);

    std::vector<StoredNode> nodes_;
    std::vector<Part> parts_;
    std::size_t size_ = 0;
    std::size_t part_ = 0;   // where Next goes on
    std::size_t offset_ = 0; // within that part
};

// The JSON text at `path`; "null" when nothing is stored there.
std::shared_ptr<TreeAnswer> ReadTreeAnswer(StoreTxn& txn, const TreePath& path);
std::string ReadTree(StoreTxn& txn, const TreePath& path);

// Stores `raw` (already checked to be JSON, not null) at `path`, or removes
// the node when `raw` is empty. The root cannot be written.
void WriteTree(StoreTxn& txn, const TreePath& path, const std::optional<std::string>& raw);

} // namespace OnlineService
