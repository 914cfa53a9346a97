// The restore's read while the player moves on: a cancelled question is not
// closed again, and what is on top by then stays open.
#include <gtest/gtest.h>

#include "messages/server_data.h"
#include "metagame/popup_message_box.h"
#include "metagame/title_test_support.h"
#include "ui/popup_alert.h"
#include "ui/popup_confirm.h"

namespace TitleTest {
namespace {

// A read that completes only when the test says so.
struct HeldRead : RecordingUploads {
    SnapshotCallback pending;
    void GetValue(const std::string& path, SnapshotCallback done) override {
        if (path.rfind("users/", 0) == 0) {
            pending = std::move(done);
        } else {
            done(Platform::TaskResult::Failed("offline"), {});
        }
    }
    void Complete(std::optional<std::string> record) {
        auto done = std::move(pending);
        done(record ? Platform::TaskResult::Done() : Platform::TaskResult::Failed("offline"),
             Platform::DataSnapshot{"player-1", record, {}});
    }
};

class Restore : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        Platform::OnlineServices::SetCurrent(&services_);
        StartTitle();
        UIController::OnClickServerSync();
        Frames(20);
        confirm_ = PopupManager::GetPopup<PopupConfirm>();
        ASSERT_NE(confirm_, nullptr);
        confirm_->OnRight();
        ASSERT_TRUE(services_.pending);
        // The player cancels and opens the inbox while the read runs.
        confirm_->OnLeft();
        Frames(20);
        PopupManager::ShowPopup<MetaGame::PopupMessageBox>();
        Frames(20);
    }
    HeldRead services_;
    PopupConfirm* confirm_ = nullptr;
};

TEST_F(Restore, AFailedReadAfterACancelLeavesTheNewPopupOpenAndShowsTheAlert) {
    const int cash = WLUser::Cash();
    services_.Complete(std::nullopt);
    Frames(30);
    EXPECT_TRUE(Active("PopupMessageBox"));
    EXPECT_TRUE(Active("Popup_Alert"));
    EXPECT_FALSE(Active("Popup_Confirm"));
    EXPECT_EQ(WLUser::Cash(), cash);
}

TEST_F(Restore, ARecordReadAfterACancelStillAsksTheSecondQuestion) {
    const int cash = WLUser::Cash();
    services_.Complete(R"({"hint":2,"cash":1200,"step_1":37})");
    Frames(30);
    EXPECT_TRUE(Active("PopupMessageBox"));
    ASSERT_TRUE(Active("Popup_Confirm"));
    EXPECT_NE(confirm_->m_Contents->text().find("1200"), std::string::npos);
    EXPECT_EQ(WLUser::Cash(), cash);  // nothing changes before the OK
    confirm_->OnRight();
    Frames(30);
    EXPECT_EQ(WLUser::Cash(), 1200);
    EXPECT_EQ(WLUser::LastPlayStep_1(), 37);
    EXPECT_TRUE(Active("PopupMessageBox"));
}

} // namespace
} // namespace TitleTest
