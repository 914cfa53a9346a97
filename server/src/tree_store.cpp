#include "tree_store.h"

#include "log.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <unordered_map>

namespace OnlineService {

namespace {

using Document = nlohmann::ordered_json;

// A node while a read assembles stored documents into one object.
struct Assembly {
    std::string key;
    const std::string* raw = nullptr;
    std::vector<std::unique_ptr<Assembly>> children;
    std::unordered_map<std::string_view, Assembly*> index;

    Assembly& Child(std::string_view name) {
        const auto found = index.find(name);
        if (found != index.end()) {
            return *found->second;
        }
        children.push_back(std::make_unique<Assembly>());
        Assembly& child = *children.back();
        child.key = std::string(name);
        index.emplace(child.key, &child);
        return child;
    }

    void AppendTo(std::string& out) const {
        if (raw) {
            out += *raw;
            return;
        }
        out += '{';
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            out += Document(children[i]->key).dump();
            out += ':';
            children[i]->AppendTo(out);
        }
        out += '}';
    }
};

std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// The segments of `path` below the stored document at `holder`.
std::vector<std::string> Below(const TreePath& path, const std::string& holder) {
    const std::size_t depth = SplitPath(holder).size();
    return {path.segments.begin() + static_cast<std::ptrdiff_t>(depth), path.segments.end()};
}

bool IsIndex(const Document& array, const std::string& segment, std::size_t* index) {
    if (segment.empty() || segment.size() > 9 || segment.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    *index = std::stoul(segment);
    return *index < array.size();
}

// Null when the document has nothing at `segments`.
template <typename D> // Document or const Document
D* Find(D& document, const std::vector<std::string>& segments) {
    D* at = &document;
    for (const auto& segment : segments) {
        std::size_t index = 0;
        if (at->is_object()) {
            const auto found = at->find(segment);
            if (found == at->end()) {
                return nullptr;
            }
            at = &*found;
        } else if (at->is_array() && IsIndex(*at, segment, &index)) {
            at = &(*at)[index];
        } else {
            return nullptr;
        }
    }
    return at;
}

// The slot for `segment` in `at`, making `at` an object when it is neither
// one nor an array with that index.
Document& Slot(Document& at, const std::string& segment) {
    std::size_t index = 0;
    if (at.is_array() && IsIndex(at, segment, &index)) {
        return at[index];
    }
    if (!at.is_object()) {
        at = Document::object();
    }
    return at[segment];
}

void SetIn(Document& document, const std::vector<std::string>& segments, Document value) {
    Document* at = &document;
    for (const auto& segment : segments) {
        at = &Slot(*at, segment);
    }
    *at = std::move(value);
}

void EraseIn(Document& document, const std::vector<std::string>& segments) {
    if (segments.empty()) {
        return;
    }
    const std::vector<std::string> parentPath(segments.begin(), segments.end() - 1);
    Document* parent = Find(document, parentPath);
    if (!parent) {
        return;
    }
    std::size_t index = 0;
    if (parent->is_object()) {
        parent->erase(segments.back());
    } else if (parent->is_array() && IsIndex(*parent, segments.back(), &index)) {
        parent->erase(index);
    }
}

Document ParseStored(const StoredNode& node) {
    try {
        return Document::parse(node.raw);
    } catch (const nlohmann::json::exception& e) {
        LogError("stored document at {} is damaged: {}", Printable(node.path), e.what());
        throw StorageError("stored document at " + node.path + " is damaged");
    }
}

// The stored document at `path` or above it, if there is one.
const StoredNode* Holder(const std::vector<StoredNode>& nodes, const TreePath& path) {
    const StoredNode* holder = nullptr;
    for (const auto& node : nodes) {
        if (node.path.size() <= path.text.size() && (!holder || node.path.size() < holder->path.size())) {
            holder = &node;
        }
    }
    return holder;
}

} // namespace

std::string ReadTree(StoreTxn& txn, const TreePath& path) {
    const std::vector<StoredNode> nodes = txn.LoadNodes(path.SelfAndAncestors(), path.text);
    if (const StoredNode* holder = Holder(nodes, path); holder && !path.IsRoot()) {
        if (holder->path == path.text) {
            return holder->raw;
        }
        const Document document = ParseStored(*holder);
        const Document* found = Find(document, Below(path, holder->path));
        return found ? found->dump() : "null";
    }
    if (nodes.empty()) {
        return "null";
    }
    Assembly top;
    const std::size_t skip = path.IsRoot() ? 0 : path.text.size() + 1;
    for (const auto& node : nodes) {
        Assembly* at = &top;
        for (const std::string_view part : SplitPath(std::string_view(node.path).substr(skip))) {
            at = &at->Child(part);
        }
        at->raw = &node.raw;
    }
    std::string out;
    top.AppendTo(out);
    return out;
}

void WriteTree(StoreTxn& txn, const TreePath& path, const std::optional<std::string>& raw) {
    if (path.IsRoot()) {
        throw std::invalid_argument("the root cannot be written");
    }
    // A stored document replaced whole, the usual write: as stored paths
    // never nest, there is nothing above or below it to look at.
    if (raw && txn.ReplaceRaw(path.text, *raw)) {
        return;
    }
    const std::vector<StoredNode> nodes = txn.LoadNodes(path.SelfAndAncestors(), path.text);
    const StoredNode* holder = Holder(nodes, path);
    if (holder && holder->path != path.text) {
        Document document = ParseStored(*holder);
        if (raw) {
            SetIn(document, Below(path, holder->path), Document::parse(*raw));
        } else {
            EraseIn(document, Below(path, holder->path));
        }
        txn.WriteNode({holder->path, holder->seq, document.dump()});
        return;
    }
    // A replaced node keeps its place among its siblings; so does a node
    // that so far was only the parent of stored paths.
    const bool onlySelf = nodes.size() == 1 && holder;
    if (!nodes.empty() && !onlySelf) {
        txn.RemoveNodes(path.text);
    }
    if (raw) {
        const std::int64_t seq = nodes.empty() ? txn.NextSeq() : nodes.front().seq;
        txn.WriteNode({path.text, seq, *raw});
    } else if (onlySelf) {
        txn.RemoveNodes(path.text);
    }
}

} // namespace OnlineService

