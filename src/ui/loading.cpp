#include "ui/loading.h"

void Loading::OnEnable() { StartRoutine(co_ani()); }

Platform::Routine Loading::co_ani() {
    float timer = 0;
    while (timer < 5) {
        std::string label = kLabel;
        if (m_Loading) m_Loading->SetText(label);
        for (int i = 0; i < 5; ++i) {
            label += ".";
            if (m_Loading) m_Loading->SetText(label);
            co_await Platform::WaitForSeconds{0.5f};
            timer += 0.5f;
        }
    }
}
