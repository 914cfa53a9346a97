/*
 * Gives access to the current analytics provider and implements the one that writes each event to
 * the log as a single line.
 */
#include "platform/analytics.h"

#include <fmt/format.h>

#include "platform/logger.h"
#include "platform/service_slot.h"

namespace Platform {

using AnalyticsSlot = ServiceSlot<Analytics, LoggedAnalytics>;
Analytics& Analytics::Current() { return AnalyticsSlot::Get(); }
void Analytics::SetCurrent(Analytics* provider) { AnalyticsSlot::Set(provider); }

void LoggedAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    std::string line = "Analytics event " + name;
    for (const AnalyticsParameter& p : parameters) {
        line += " " + p.name + "=";
        // Formats whichever type the value holds: a level of 5 gives "Analytics event level_up
        // level=5".
        std::visit([&line](const auto& v) { line += fmt::format("{}", v); }, p.value);
    }
    Debug::Log(line);
}

} // namespace Platform
