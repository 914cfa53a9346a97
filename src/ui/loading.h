// Loading: the animated loading label. Each time it is shown it counts
// "로딩중" followed by one to five dots, half a second a dot, twice, and then
// stays at five dots.
#pragma once

#include "platform/component.h"
#include "platform/routine.h"
#include "platform/text.h"

class Loading : public Platform::Behaviour {
public:
    Platform::Text* m_Loading = nullptr;

    static constexpr const char* kLabel = "로딩중";

protected:
    void OnEnable() override;

private:
    Platform::Routine co_ani();
};
