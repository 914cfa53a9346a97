/*
 * Reads and writes JSON values at tree paths over rows that each hold a whole document. A path can
 * lie inside a stored document, be one exactly, or be the parent of several; both ReadTreeAnswer
 * and WriteTree load the rows around the path and use Holder to tell these cases apart. A read
 * yields a TreeAnswer, a list of text parts that can point into the loaded rows instead of copying
 * them, taken whole with Text or in pieces with Next. A write keeps the rule that no stored path
 * is above another.
 */
#include "tree_store.h"

#include "json_splice.h"
#include "log.h"

#include <memory>
#include <unordered_map>

namespace OnlineService {

namespace {

// A node while a read assembles stored documents into one object.
struct Assembly {
    std::string key;
    const std::string* raw = nullptr;
    // Kept in the order the names first appear, which is the sequence order of the rows and
    // becomes the key order of the answer.
    std::vector<std::unique_ptr<Assembly>> children;
    // Its keys are views of each child's own `key`. The children sit on the heap, so the views
    // stay valid as `children` grows, but a `key` must not change once indexed.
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
    // For path "users/u1/name" and holder "users/u1" the depth is 2, which leaves {"name"}.
    // `holder` must be the path itself or above it.
    const std::size_t depth = SplitPath(holder).size();
    return {path.segments.begin() + static_cast<std::ptrdiff_t>(depth), path.segments.end()};
}

[[noreturn]] void Damaged(const StoredNode& node, const std::exception& e) {
    LogError("stored document at {} is damaged: {}", Printable(node.path), e.what());
    throw StorageError("stored document at " + node.path + " is damaged");
}

// The stored document at `path` or above it, if there is one.
const StoredNode* Holder(const std::vector<StoredNode>& nodes, const TreePath& path) {
    // The rows are the path, its ancestors or rows below it, so length alone tells them apart: for
    // "a/b" (3 characters) a row "a" qualifies and "a/b/c" does not. The root's empty text matches
    // no row.
    const StoredNode* holder = nullptr;
    for (const auto& node : nodes) {
        if (node.path.size() <= path.text.size() && (!holder || node.path.size() < holder->path.size())) {
            holder = &node;
        }
    }
    return holder;
}

} // namespace

void TreeAnswer::Add(std::string text) {
    size_ += text.size();
    // Text joins a preceding text part, so the braces and keys between two documents make up one
    // part.
    if (!parts_.empty() && !parts_.back().raw) {
        parts_.back().text += text;
    } else {
        parts_.push_back({std::move(text), nullptr});
    }
}

void TreeAnswer::AddRaw(const std::string& raw) {
    size_ += raw.size();
    // Only the address is kept: the string must stay in place as long as the answer is in use.
    parts_.push_back({"", &raw});
}

std::string TreeAnswer::Text() const {
    if (parts_.size() == 1) {
        return parts_[0].raw ? *parts_[0].raw : parts_[0].text;
    }
    std::string out;
    out.reserve(size_);
    for (const Part& part : parts_) {
        out += part.raw ? *part.raw : part.text;
    }
    return out;
}

// Appends up to `budget` bytes and remembers where it stopped; false means that was the end,
// though this call may still have added bytes. With parts of 5 and 10 bytes and a budget of 8, the
// first call gives 5 + 3 and returns true, the second gives 7 and returns false. A budget of 0
// makes no progress.
bool TreeAnswer::Next(std::string& out, std::size_t budget) {
    std::size_t given = 0;
    while (part_ < parts_.size() && given < budget) {
        const std::string& text = parts_[part_].raw ? *parts_[part_].raw : parts_[part_].text;
        const std::size_t take = std::min(budget - given, text.size() - offset_);
        out.append(text, offset_, take);
        given += take;
        offset_ += take;
        if (offset_ == text.size()) {
            ++part_;
            offset_ = 0;
        }
    }
    return part_ < parts_.size();
}

std::shared_ptr<TreeAnswer> ReadTreeAnswer(StoreTxn& txn, const TreePath& path) {
    auto answer = std::make_shared<TreeAnswer>();
    // The rows are loaded into the answer itself, so the parts that point at their text live as
    // long as it does; `nodes_` must not change afterwards.
    answer->nodes_ = txn.LoadNodes(path.SelfAndAncestors(), path.text);
    const std::vector<StoredNode>& nodes = answer->nodes_;
    if (const StoredNode* holder = Holder(nodes, path); holder && !path.IsRoot()) {
        if (holder->path == path.text) {
            answer->AddRaw(holder->raw);
            return answer;
        }
        try {
            // The path lies inside a larger document: only the bytes of its value are copied out,
            // and a missing value reads as "null".
            const auto found = FindJsonValue(holder->raw, Below(path, holder->path));
            answer->Add(found ? holder->raw.substr(found->begin, found->end - found->begin) : "null");
        } catch (const JsonTextError& e) {
            Damaged(*holder, e);
        }
        return answer;
    }
    if (nodes.empty()) {
        answer->Add("null");
        return answer;
    }
    Assembly top;
    // Cuts the path and its slash off each row: reading "users" skips 6 characters, so
    // "users/u1/name" becomes "u1/name". With no holder, every row here is strictly below the
    // path, so the cut stays within its text.
    const std::size_t skip = path.IsRoot() ? 0 : path.text.size() + 1;
    for (const auto& node : nodes) {
        Assembly* at = &top;
        for (const std::string_view part : SplitPath(std::string_view(node.path).substr(skip))) {
            at = &at->Child(part);
        }
        at->raw = &node.raw;
    }
    // Depth first, with a stack of its own: paths are at most 32 deep, but
    // the walk needs no recursion for that.
    struct Step {
        const Assembly* node;
        std::size_t next = 0;
    };
    // Rows "u/a" holding 1 and "u/b/c" holding 2, read at "u", come out as {"a":1,"b":{"c":2}}.
    std::vector<Step> stack{{&top}};
    answer->Add("{");
    while (!stack.empty()) {
        Step& step = stack.back();
        if (step.next == step.node->children.size()) {
            answer->Add("}");
            stack.pop_back();
            continue;
        }
        const Assembly& child = *step.node->children[step.next];
        // Keys are path segments, which never need escaping.
        answer->Add((step.next++ > 0 ? ",\"" : "\"") + child.key + "\":");
        if (child.raw) {
            answer->AddRaw(*child.raw);
        } else {
            answer->Add("{");
            // The push may move the stack's elements, so `step` must not be used after it; its
            // `next` was already advanced when the key was written.
            stack.push_back({&child});
        }
    }
    return answer;
}

std::string ReadTree(StoreTxn& txn, const TreePath& path) { return ReadTreeAnswer(txn, path)->Text(); }

// Without `raw` the value at the path is erased; erasing where nothing is stored changes nothing.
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
        const std::vector<std::string> below = Below(path, holder->path);
        try {
            // The value lies inside a document stored higher up, so that whole document is written
            // again under its own path and sequence number. A separate row here would nest below
            // it.
            txn.WriteNode({holder->path, holder->seq, raw ? SetJsonValue(holder->raw, below, *raw) : EraseJsonValue(holder->raw, below)});
        } catch (const JsonTextError& e) {
            Damaged(*holder, e);
        }
        return;
    }
    // A replaced node keeps its place among its siblings; so does a node
    // that so far was only the parent of stored paths.
    const bool onlySelf = nodes.size() == 1 && holder;
    // Rows below the path must go before the new one is written: they would nest under it, and
    // removing them later would take the new row as well. For an erase this is all the work.
    if (!nodes.empty() && !onlySelf) {
        txn.RemoveNodes(path.text);
    }
    if (raw) {
        // Rows come in sequence order, so the first has the lowest number: replacing rows 7 and 9
        // gives the new document 7.
        const std::int64_t seq = nodes.empty() ? txn.NextSeq() : nodes.front().seq;
        txn.WriteNode({path.text, seq, *raw});
    } else if (onlySelf) {
        txn.RemoveNodes(path.text);
    }
}

} // namespace OnlineService

