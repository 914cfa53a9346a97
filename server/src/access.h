// Who may do what in the JSON tree. The server decides; clients are not
// trusted to limit themselves.
//
//   users/<uid>/...     that user reads, writes and removes
//   messages/<uid>/...  that user reads and removes; the operator writes
//   anything else       the operator only
#pragma once

#include "tree_path.h"

#include <string>

namespace OnlineService {

enum class Role { Anonymous, User, Operator };

struct Caller {
    Role role = Role::Anonymous;
    std::string uid; // set for Role::User
};

enum class Verb { Read, Write, Remove };

bool Allowed(const Caller& caller, Verb verb, const TreePath& path);

} // namespace OnlineService
