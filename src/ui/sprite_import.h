// SpriteImport: a list of pictures with a name each, looked up by name and
// sorted by name in the culture's order, ascending and descending in turn.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/sprite.h"

struct SpriteInfo {
    std::string name;
    float scale_x = 1;
    float scale_y = 1;
};

class SpriteImport : public Platform::Behaviour {
public:
    // The pictures in play order, and the name of each at the same position.
    std::vector<Platform::SpriteRef> m_Sprites;
    std::vector<std::string> m_Names;
    // Per-picture settings of the screen design; the code does not read them.
    std::vector<SpriteInfo> m_SpriteInfoList;

    // The picture of the first entry named name (exact match); none when
    // there is none. Sets _index to that position, or -1.
    Platform::SpriteRef GetSprite(const std::string& name);
    // Sorts by name (culture-aware), ascending the first time, then
    // descending, and so on; pictures follow their names (equal names all
    // take the picture of the first of them).
    void Sort();
    // "" before any Sort, " ▲" after an ascending one, " ▼" after a descending one.
    std::string GetSortSymbol() const;

    int _index = -1;
    bool _ascending = true;
    std::optional<bool> _ascendingSymbol;
};
