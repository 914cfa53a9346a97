/*
 * Keeps two parallel lists aligned: GetSprite finds a position in m_Names and reads m_Sprites
 * there, and Sort orders a copy of the names and rebuilds the pictures through GetSprite.
 */
#include "ui/sprite_import.h"

#include <algorithm>

#include "platform/culture.h"

Platform::SpriteRef SpriteImport::GetSprite(const std::string& name) {
    const auto it = std::find(m_Names.begin(), m_Names.end(), name);
    _index = it == m_Names.end() ? -1 : static_cast<int>(it - m_Names.begin());
    // m_Sprites may be shorter than m_Names; such a name gives no picture, though _index keeps its
    // position.
    if (_index >= 0 && _index < static_cast<int>(m_Sprites.size())) return m_Sprites[static_cast<size_t>(_index)];
    return nullptr;
}

void SpriteImport::Sort() {
    std::vector<std::string> names = m_Names;
    const int direction = _ascending ? 1 : -1;
    std::stable_sort(names.begin(), names.end(), [direction](const std::string& a, const std::string& b) {
        return direction * Platform::Culture::Compare(a, b) < 0;
    });
    _ascendingSymbol = _ascending;
    _ascending = !_ascending;

    // GetSprite reads the old lists, so neither is replaced until the last lookup is done.
    std::vector<Platform::SpriteRef> pictures;
    pictures.reserve(names.size());
    for (const std::string& name : names) pictures.push_back(GetSprite(name));
    m_Sprites = std::move(pictures);
    m_Names = std::move(names);
}

std::string SpriteImport::GetSortSymbol() const {
    if (!_ascendingSymbol) return "";
    return *_ascendingSymbol ? " ▲" : " ▼";
}
