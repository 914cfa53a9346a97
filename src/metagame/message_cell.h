// MessageCell: one row of the inbox. It shows the entry's text, its time
// line (time left, or time until it can be taken), its icons, and the
// button that accepts it; an expired entry can still be taken by watching
// an advert.
#pragma once

#include <string>

#include "platform/component.h"

namespace Platform {
class Button;
class Image;
class Node;
class Text;
} // namespace Platform

namespace MetaGame {

class PopupMessageBox;

class MessageCell : public Platform::Behaviour {
public:
    PopupMessageBox* mOwner = nullptr;
    Platform::Text* mMsg = nullptr;
    Platform::Text* mRemaind = nullptr;
    Platform::Image* mIconCash = nullptr;
    Platform::Image* mIconGift = nullptr;
    Platform::Image* mIconAccept = nullptr;
    Platform::Text* mLabelBtn = nullptr;
    Platform::Button* mBtn = nullptr;
    Platform::Image* mBtnImg = nullptr;

    // Binds the fields under the row and wires the button.
    void Bind(PopupMessageBox* owner);
    // Fills the row for entry index of the owner's list.
    void onUpdateItem(int index);
    // The row's button.
    void OnSelected();

    // The time line for an entry available in `secondsUntil` seconds
    // (negative: available since) that expires `expireDays` days after;
    // sets `expired` / `waiting` accordingly. Exposed for tests.
    static std::string TimeLine(double secondsUntil, int expireDays, bool& expired, bool& waiting);
    // The button's label: the message's own, or the player's word for taking it
    // when the message has none or only the service's default.
    static std::string AcceptLabel(const std::string& accept);

private:
    int _idx = 0;
    bool _isExpiredMsg = false;
};

} // namespace MetaGame
