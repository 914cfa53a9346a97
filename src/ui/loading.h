// Loading: the animated loading label. Each time it is shown it counts the
// loading word followed by one to five dots, half a second a dot, twice, and
// then stays at five dots.
//
// The word is in the player's language; the game says where it comes from
// (this layer has no text tables). Until then, and while the source has no
// word (the tables are not read yet), only the dots show.
#pragma once

#include <functional>
#include <string>

#include "platform/component.h"
#include "platform/routine.h"
#include "platform/text.h"

class Loading : public Platform::Behaviour {
public:
    using LabelSource = std::function<std::string()>;

    Platform::Text* m_Loading = nullptr;

    // Asked at the start of each count, so a language chosen meanwhile shows.
    static void SetLabelSource(LabelSource source);
    static std::string Label();

protected:
    void OnEnable() override;

private:
    Platform::Routine co_ani();
};
