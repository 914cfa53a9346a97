// Where the inbox's store is registered. Its own file: the store's library
// links only this of Wordlace, not the screens' half that the composition
// completes (whose type info a UBSan build asks for).
#include "app/wordlace.h"

namespace App {

namespace {
MessageStore*& Messages() {
    static MessageStore* store = nullptr;
    return store;
}
} // namespace

void Wordlace::SetMessageStore(MessageStore* store) { Messages() = store; }
MessageStore* Wordlace::messageStore() { return Messages(); }

} // namespace App
