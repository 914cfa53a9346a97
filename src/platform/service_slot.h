// One installed provider per outside-service kind, with a fallback that
// stands in until a provider is installed (and again after it is removed).
#pragma once

namespace Platform {

// Service is the interface, Fallback the provider used when none is set.
template <typename Service, typename Fallback>
class ServiceSlot {
public:
    static Service& Get() {
        static Fallback fallback;
        Service* s = Installed();
        return s ? *s : fallback;
    }
    // The caller keeps ownership; nothing returns to the fallback.
    static void Set(Service* service) { Installed() = service; }

private:
    static Service*& Installed() {
        static Service* service = nullptr;
        return service;
    }
};

} // namespace Platform
