/*
 * Holds the version text and the text language in function-local statics, which are created at
 * first use, so code that runs during static initialisation can already read or set them.
 */
#include "data/app_facts.h"

#ifndef WORDLACE_VERSION
#error "WORDLACE_VERSION is set by the build (the top CMakeLists.txt)"
#endif

namespace AppFacts {

namespace {
std::string& VersionText() {
    static std::string version = WORDLACE_VERSION;
    return version;
}
ELanguage& CurrentLanguage() {
    static ELanguage language = ELanguage::None;
    return language;
}
} // namespace

const std::string& Version() { return VersionText(); }
void SetVersion(std::string version) { VersionText() = std::move(version); }

ELanguage Language() { return CurrentLanguage(); }
void SetLanguage(ELanguage language) { CurrentLanguage() = language; }

} // namespace AppFacts
