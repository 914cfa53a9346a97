// IngameViewerCell: one row of the stage viewer, five stage numbers of one
// grid size, with the size's header on the first row of each block of 20.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"

namespace Platform {
class Node;
class Text;
} // namespace Platform

namespace MetaGame {

class IngameViewerCell : public Platform::Behaviour {
public:
    static constexpr int kRowsPerSize = 20;
    static constexpr int kStagesPerSize = 100;

    Platform::Text* m_Label = nullptr;
    std::vector<Platform::Text*> m_Stages;
    Platform::Node* m_LableG = nullptr;

    // Binds the row's fields; a tap on a stage calls OnSelected with the row.
    void Bind();
    void onUpdateItem(int index);
    void OnSelected(int idx);

    // The header of the block a row starts, "" for rows that start none.
    static std::string Header(int index);

private:
    int _idx = 0;
};

} // namespace MetaGame
