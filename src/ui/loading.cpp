/*
 * A coroutine started at each enable rewrites one text; the word comes from a source held in a
 * function-local static, one for all instances.
 */
#include "ui/loading.h"

#include <utility>

namespace {

Loading::LabelSource& Source() {
    static Loading::LabelSource source;
    return source;
}

} // namespace

void Loading::SetLabelSource(LabelSource source) { Source() = std::move(source); }

std::string Loading::Label() { return Source() ? Source()() : std::string(); }

void Loading::OnEnable() { StartRoutine(co_ani()); }

Platform::Routine Loading::co_ani() {
    float timer = 0;
    // Five dots add 2.5 to timer, so the test sees 0, 2.5 and 5: two passes.
    while (timer < 5) {
        std::string label = Label();
        if (m_Loading) m_Loading->SetText(label);
        for (int i = 0; i < 5; ++i) {
            label += ".";
            if (m_Loading) m_Loading->SetText(label);
            co_await Platform::WaitForSeconds{0.5f};
            timer += 0.5f;
        }
    }
}
