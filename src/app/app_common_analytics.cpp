/*
 * Sends the game's analytics events. The currency, login, sign-up, tutorial and level events go
 * through SendGatedEvent, which drops them while the online services are unavailable; SendEvent
 * has no such gate.
 */
#include "app/app_common.h"

#include "platform/analytics.h"

namespace App {

using Platform::Analytics;

// --- analytics ---

void AppCommon::SendEvent(const std::string& name) { Analytics::Current().LogEvent(name); }

// An event dropped here is neither queued nor reported to the caller, so it is lost even if the
// services come up later.
void AppCommon::SendGatedEvent(const std::string& name, const std::vector<Platform::AnalyticsParameter>& parameters) {
    if (!IsCloudAvailable()) return;
    Analytics::Current().LogEvent(name, parameters);
}

void AppCommon::Analytics_EarnVirtualCurrency(const std::string& name, int amount) {
    SendGatedEvent(Analytics::kEventEarnVirtualCurrency,
                   {{Analytics::kParameterVirtualCurrencyName, name},
                    {Analytics::kParameterValue, static_cast<long long>(amount)}});
}

void AppCommon::Analytics_SpendVirtualCurrency(const std::string& name, int amount) {
    SendGatedEvent(Analytics::kEventSpendVirtualCurrency,
                   {{Analytics::kParameterItemName, name}, {Analytics::kParameterValue, static_cast<long long>(amount)}});
}

void AppCommon::Analytics_Login() {
    SendGatedEvent(Analytics::kEventLogin, {{Analytics::kParameterSignUpMethod, std::string("GUEST")}});
}

void AppCommon::Analytics_SignUp(const std::string& platform) {
    SendGatedEvent(Analytics::kEventSignUp, {{Analytics::kParameterSignUpMethod, platform}});
}

void AppCommon::Analytics_TutorialBegin() { SendGatedEvent(Analytics::kEventTutorialBegin); }
void AppCommon::Analytics_TutorialComplete() { SendGatedEvent(Analytics::kEventTutorialComplete); }

// Called with a level, this overload logs the level-up event, not the tutorial one; only the
// argument tells the two apart.
void AppCommon::Analytics_TutorialBegin(int level) {
    SendGatedEvent(Analytics::kEventLevelUp, {{Analytics::kParameterLevel, static_cast<long long>(level)}});
}

} // namespace App
