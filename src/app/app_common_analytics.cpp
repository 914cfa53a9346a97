#include "app/app_common.h"

#include "platform/analytics.h"

namespace App {

// --- analytics ---

void AppCommon::SendEvent(const std::string& name) { Platform::Analytics::Current().LogEvent(name); }

void AppCommon::Analytics_EarnVirtualCurrency(const std::string& name, int amount) {
    if (!IsCloudAvailable()) return;
    Platform::Analytics::Current().LogEvent(Platform::Analytics::kEventEarnVirtualCurrency,
                                            {{Platform::Analytics::kParameterVirtualCurrencyName, name},
                                             {Platform::Analytics::kParameterValue, static_cast<long long>(amount)}});
}

void AppCommon::Analytics_SpendVirtualCurrency(const std::string& name, int amount) {
    if (!IsCloudAvailable()) return;
    Platform::Analytics::Current().LogEvent(Platform::Analytics::kEventSpendVirtualCurrency,
                                            {{Platform::Analytics::kParameterItemName, name},
                                             {Platform::Analytics::kParameterValue, static_cast<long long>(amount)}});
}

} // namespace App
