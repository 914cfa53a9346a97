// The static data loader: reads the versions document and every table it
// names, hands each table's text to ParseStatic, then marks the registry
// initialised and calls back. Runs once, over three frames.
//
// Resources: "text/statics/versions" (a JSON object: table key -> version,
// a JSON number or numeric string), and "text/statics/" + key + version for
// each table. Tables are parsed in the order of the versions document.
#pragma once

#include <functional>
#include <string>

#include "platform/json.h"
#include "platform/routine.h"

namespace App {

class Database : public Platform::RoutineOwner {
public:
    using LoadingListener = std::function<void(bool isSuccess)>;

    // The live loader, set by Awake.
    static inline Database* singleton = nullptr;

    // The versions document, once read (empty until then, or when it was
    // missing or not an object).
    Platform::OrderedJson staticVersionSet = Platform::OrderedJson::object();

    Database() = default;
    ~Database() override;

    // What the start-up scene does when it creates the loader: registers it
    // as singleton, then calls the Init hook.
    void Awake();
    virtual void Init() {}

    // Calls back at once when the tables are already loaded; otherwise starts
    // Co_Loading on the singleton. isSuccess is always true.
    static void Load(LoadingListener callback);

    // Parses the tables this class knows ("systems", "locale"); other keys are ignored.
    virtual void ParseStatic(const std::string& key, const std::string& jsonString);

    // The text of table fileName at that version; false when the resource is missing.
    bool LoadData(const std::string& fileName, int version, std::string& loadedString);

    Platform::Routine Co_Loading(LoadingListener callback);
};

} // namespace App

// The game's loader: adds "game_systems", "missions", "daily_bonus" and "message_reward".
class WLDatabase : public App::Database {
public:
    void ParseStatic(const std::string& key, const std::string& jsonString) override;
};
