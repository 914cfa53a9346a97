// The JSON tree on top of a StoreTxn.
//
// A write stores the body's bytes as they came at its path, so a read of
// exactly that path answers the same bytes. A read above stored paths
// assembles an object from them, children in the order they were first
// written; a read or write below a stored path works inside that document
// (which is then re-serialised). Stored paths never nest: a write replaces
// everything below its path.
#pragma once

#include "storage.h"
#include "tree_path.h"

#include <optional>
#include <string>

namespace OnlineService {

// The JSON text at `path`; "null" when nothing is stored there.
std::string ReadTree(StoreTxn& txn, const TreePath& path);

// Stores `raw` (already checked to be JSON, not null) at `path`, or removes
// the node when `raw` is empty. The root cannot be written.
void WriteTree(StoreTxn& txn, const TreePath& path, const std::optional<std::string>& raw);

} // namespace OnlineService
