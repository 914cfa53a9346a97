/*
 * Loads the tables as a routine. Load starts Co_Loading on the singleton, which turns each entry
 * of the versions document into a resource name, reads it with LoadData and hands the text to the
 * virtual ParseStatic, where the key selects the row type. The rows go to ServerStatic, whose
 * initialized flag makes later calls of Load return at once. Awake has to run before the first
 * Load.
 */
#include "data/database.h"

#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "data/locale_text.h"
#include "data/reward_tables.h"
#include "data/server_static.h"
#include "platform/logger.h"
#include "platform/resources.h"

namespace App {

namespace {

// A version is an integer given as a JSON number or a numeric string; anything else is 0.
int VersionOf(const Platform::OrderedJson& versions, const std::string& key) {
    // MemberText turns a JSON number into text, so both forms share one reader: 3 and "3" give 3,
    // while 3.5 gives 0.
    return VornUtil::ExtensionMethod::IntValue(VornUtil::ExtensionMethod::MemberText(versions, key));
}

} // namespace

Database::~Database() {
    // Only the registered loader clears the pointer. When a newer one has already run Awake,
    // destroying the older one leaves the newer registered.
    if (singleton == this) {
        singleton = nullptr;
    }
}

void Database::Awake() {
    // Registered before Init, so an overriding Init can already call Load.
    singleton = this;
    Init();
}

void Database::Load(LoadingListener callback) {
    if (Statics::ServerStatic::initialized) {
        if (callback) {
            callback(true);
        }
        return;
    }
    if (singleton == nullptr) {
        Debug::LogError("[Database] CRITICAL_ERROR: Load called before the loader was created");
        return;
    }
    singleton->StartRoutine(singleton->Co_Loading(std::move(callback)));
}

void Database::ParseStatic(const std::string& key, const std::string& jsonString) {
    if (key == "systems") {
        Statics::ServerStatic::Parse<Statics::Systems>(jsonString);
    } else if (key == "locale") {
        Statics::ServerStatic::Parse<Statics::Locale>(jsonString);
    }
}

bool Database::LoadData(const std::string& fileName, int version, std::string& loadedString) {
    // The version follows the name without a separator: "locale" at version 3 is read from
    // "text/statics/locale3". When that is missing, loadedString keeps its old content.
    auto text = Platform::Resources::LoadText("text/statics/" + fileName + std::to_string(version));
    if (!text) {
        return false;
    }
    loadedString = std::move(*text);
    return true;
}

Platform::Routine Database::Co_Loading(LoadingListener callback) {
    const std::string versionsName = "text/statics/versions";
    const auto versionsText = Platform::Resources::LoadText(versionsName);
    auto document = versionsText ? VornUtil::ExtensionMethod::ParseTableDocument(*versionsText) : std::nullopt;
    if (document && document->is_object()) {
        staticVersionSet = std::move(*document);
    } else {
        // Start-up goes on with an empty registry: every text then shows its key.
        Debug::LogError("[Database] CRITICAL_ERROR: " + versionsName +
                        (versionsText ? " is not a JSON object" : " is missing") + "; no table is loaded");
    }

    for (const auto& item : staticVersionSet.items()) {
        const std::string& key = item.key();
        std::string text;
        // A table whose resource is missing is skipped, and the others still load.
        if (LoadData(key, VersionOf(staticVersionSet, key), text)) {
            ParseStatic(key, text);
        }
    }

    co_await Platform::NextFrame{};
    // Set before the callback runs, so a Load made from inside it answers at once instead of
    // starting a second routine.
    Statics::ServerStatic::initialized = true;
    if (callback) {
        callback(true);
    }
    co_await Platform::NextFrame{};
}

} // namespace App

void WLDatabase::ParseStatic(const std::string& key, const std::string& jsonString) {
    // The base class takes its own keys first. None of them appears below, so each text is parsed
    // at most once.
    Database::ParseStatic(key, jsonString);
    using namespace Server::Static;
    if (key == "game_systems") {
        Statics::ServerStatic::Parse<GameSystems>(jsonString);
    } else if (key == "missions") {
        Statics::ServerStatic::Parse<Mission>(jsonString);
    } else if (key == "daily_bonus") {
        Statics::ServerStatic::Parse<DailyBonus>(jsonString);
    } else if (key == "message_reward") {
        Statics::ServerStatic::Parse<MessageReward>(jsonString);
    }
}
