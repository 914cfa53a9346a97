// PopupMessageBox: the inbox. Each time it is shown it lists the standing
// advert offer, the timed gifts of the "message_reward" table not yet
// claimed, and the player's server messages of the message store; a cell's
// button accepts its entry (AcceptMsg). Accepted entries stay marked until
// the popup is shown again.
//
// Scene: scenes/popups_online, node "PopupMessageBox"; the list is
// mScrollView, its rows MessageCells. The contents label shows the user id.
#pragma once

#include <string>
#include <vector>

#include "messages/message.h"
#include "ui/popup.h"

namespace Platform {
class ListView;
} // namespace Platform

namespace MetaGame {

class PopupMessageBox : public Popup {
public:
    static constexpr std::string_view kClassName = "PopupMessageBox";

    Platform::ListView* mScrollView = nullptr;
    std::vector<Server::Data::Message> msgList;
    std::vector<bool> confirmedList;
    bool initFlag = false;

    void AcceptMsg(int idx);

    void Bind() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void AddAdOffer();
    void AddTimedGifts();
    void AcceptServerGift(const Server::Data::Message& entry);
    void AcceptAdOffer();
    void AcceptTimedGift(const Server::Data::Message& entry);
};

} // namespace MetaGame
