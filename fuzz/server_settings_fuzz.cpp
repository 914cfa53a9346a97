// libFuzzer target: any bytes as the server's settings file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scratch_file.h"
#include "settings.h"

using namespace OnlineService;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string file = FuzzSupport::WriteScratch("server.json", bytes);
    // Only HOME is set, so the data folder has a default and the file decides the rest.
    const EnvLookup env = [](const std::string& name) -> std::optional<std::string> {
        if (name == "HOME") return "/nonexistent";
        return std::nullopt;
    };
    const SettingsLoad load = LoadSettings({"--settings", file}, env);
    if (load.settings.has_value() == !load.error.empty()) __builtin_trap();  // one or the other
    if (!load.settings) return 0;
    const Settings& s = *load.settings;
    if (s.port < 0 || s.port > 65535 || s.threads < 4 || s.maxBody < 1024 || s.tokenLifetime < 1 ||
        s.address.empty() || s.dataDir.empty() || (s.storage != "sqlite" && s.storage != "postgresql") ||
        (s.storage == "postgresql" && s.postgresUrl.empty()) || s.settingsFile != file) {
        __builtin_trap();
    }
    return 0;
}
