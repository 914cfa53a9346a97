/*
 * Gives the share sheet and the social SDK a ServiceSlot each, so that installing one provider
 * leaves the other as it was.
 */
#include "platform/share.h"

#include "platform/logger.h"
#include "platform/service_slot.h"

namespace Platform {

using ShareSlot = ServiceSlot<ShareSheet, InertShareSheet>;
ShareSheet& ShareSheet::Current() { return ShareSlot::Get(); }
void ShareSheet::SetCurrent(ShareSheet* provider) { ShareSlot::Set(provider); }

using SocialSlot = ServiceSlot<SocialSdk, InertSocialSdk>;
SocialSdk& SocialSdk::Current() { return SocialSlot::Get(); }
void SocialSdk::SetCurrent(SocialSdk* provider) { SocialSlot::Set(provider); }

// The default result has shared false and an empty picture path, so a caller sees that nothing
// happened.
ShareResult InertShareSheet::Share(const std::string&, const std::string& targetApp, const RgbImage*) {
    Debug::LogWarningf("Share: no share sheet installed (target '{}')", targetApp);
    return {};
}

} // namespace Platform
