// The analytics service: events with named parameters, a collection switch
// and user properties. The game decides what to send and when; a provider
// only delivers. Main thread only.
//
// Without an analytics service on the desktop the installed provider is
// LoggedAnalytics: every event becomes one log line and goes nowhere else.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace Platform {

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, long long, double> value;
};

class Analytics {
public:
    // Predefined event and parameter names, used by their role.
    static constexpr const char* kEventLogin = "login";
    static constexpr const char* kEventSignUp = "sign_up";
    static constexpr const char* kEventEarnVirtualCurrency = "earn_virtual_currency";
    static constexpr const char* kEventSpendVirtualCurrency = "spend_virtual_currency";
    static constexpr const char* kEventTutorialBegin = "tutorial_begin";
    static constexpr const char* kEventTutorialComplete = "tutorial_complete";
    static constexpr const char* kEventLevelUp = "level_up";
    static constexpr const char* kParameterSignUpMethod = "sign_up_method";
    static constexpr const char* kParameterVirtualCurrencyName = "virtual_currency_name";
    static constexpr const char* kParameterItemName = "item_name";
    static constexpr const char* kParameterValue = "value";
    static constexpr const char* kParameterLevel = "level";
    static constexpr const char* kUserPropertySignUpMethod = "sign_up_method";

    virtual ~Analytics() = default;
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {}) = 0;
    virtual void SetCollectionEnabled(bool enabled) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;

    // The installed provider (LoggedAnalytics until one is set).
    static Analytics& Current();
    static void SetCurrent(Analytics* provider);
};

class LoggedAnalytics : public Analytics {
public:
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {}) override;
    void SetCollectionEnabled(bool) override {}
    void SetUserProperty(const std::string&, const std::string&) override {}
};

} // namespace Platform
