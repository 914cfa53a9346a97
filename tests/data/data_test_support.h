// A clean data layer for each test: a fresh key-value store in a temporary
// directory, an empty table registry and indexes, a fixed clock and culture,
// and a recorder for log lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "app/app_common.h"
#include "data/data_reset.h"
#include "data/keyed_settings.h"
#include "data/locale_text.h"
#include "data/reward_tables.h"
#include "data/server_static.h"
#include "data/wl_user.h"
#include "platform/culture.h"
#include "platform/kv_store.h"
#include "platform/local_clock.h"
#include "platform/test_support.h"

namespace DataTest {

inline std::string Fixture(const std::string& relative) { return std::string(WORDLACE_FIXTURES) + "/data/" + relative; }

// The build's version text, before any test replaces it.
inline const std::string& BuildVersion() {
    static const std::string version = App::AppCommon::Version();
    return version;
}

// Forgets every table, index and cached set of the data layer.
inline void ResetDataLayer() {
    Statics::ForgetLoadedData();
    App::AppCommon::SetVersion(BuildVersion());
}

class DataLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        ASSERT_TRUE(Platform::Prefs::Open(dir_.File("prefs.sqlite")));
        ResetDataLayer();
        Platform::Culture::SetCurrent("en-US");
        Platform::LocalClock::SetNow(kNow, true);
    }

    void TearDown() override {
        ResetDataLayer();
        App::AppCommon::SetLanguage(App::AppCommon::ELanguage::None);
        Platform::Prefs::Close();
        Platform::Culture::SetCurrent("en-US");
        Platform::Culture::SetSystemLanguage("");
        Platform::LocalClock::UseSystemTime();
    }

    size_t ErrorsContaining(std::string_view text) const {
        return static_cast<size_t>(std::count_if(log_.lines.begin(), log_.lines.end(), [&](const auto& line) {
            return line.type == Platform::LogType::Error && line.message.find(text) != std::string::npos;
        }));
    }
    size_t LinesContaining(std::string_view text) const {
        return static_cast<size_t>(std::count_if(log_.lines.begin(), log_.lines.end(), [&](const auto& line) {
            return line.message.find(text) != std::string::npos;
        }));
    }

    static constexpr Platform::DateTime kNow{2026, 12, 22, 10, 0, 0};

    PlatformTest::TempDir dir_;
    PlatformTest::LogRecorder log_;
};

} // namespace DataTest
