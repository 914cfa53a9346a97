/*
 * Reads and replaces the current notifications provider through one slot that both calls share.
 */
#include "platform/notifications.h"

#include "platform/service_slot.h"

namespace Platform {

using NotificationsSlot = ServiceSlot<Notifications, InertNotifications>;
Notifications& Notifications::Current() { return NotificationsSlot::Get(); }
void Notifications::SetCurrent(Notifications* provider) { NotificationsSlot::Set(provider); }

} // namespace Platform
