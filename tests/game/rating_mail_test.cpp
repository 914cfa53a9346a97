// The support mail's link, the review question and the rating request.
#include <gtest/gtest.h>

#include "app/wordlace.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "game/app_test_support.h"
#include "platform/activity_log.h"
#include "platform/culture.h"
#include "platform/link_opener.h"
#include "platform/text.h"
#include "ui/popup_confirm.h"
#include "ui/popup_manager.h"

namespace AppTest {
namespace {

using App::AppCommon;
using VornUtil::ExtensionMethod;

// A user of nullopt stands for nobody signed in, and what is printed when the case fails.
struct MailCase {
    const char* what;
    std::string subject, body;
    std::optional<std::string> user;
    std::string link;
};

using SupportMail = AppFixture;

// Everything outside the unreserved characters is escaped byte by byte in UTF-8, so one Hangul
// syllable becomes three escapes and "\n" becomes %0A. In the last case the id "u-7&x=1" must come
// out as "u-7%26x%3D1"; a bare & would end the body and start another field of the link.
TEST_F(SupportMail, EveryPartOfTheLinkIsEscaped) {
    Start();
    AppCommon::SetLanguage(AppCommon::ELanguage::Ko);
    const MailCase cases[] = {
        {"spaces are %20, never +", "Help me please", "a+b", std::nullopt,
         "mailto:help.desk@wordlace.example.org?subject=Help%20me%20please&body=a%2Bb"},
        {"line feeds and Hangul", "문의", "첫 줄\n둘째", std::nullopt,
         "mailto:help.desk@wordlace.example.org?subject=%EB%AC%B8%EC%9D%98&body=%EC%B2%AB%20%EC%A4%84%0A%EB%91%98%EC%A7%B8"},
        {"a signed-in player's id leads the body", "s", "b", std::string("u-7&x=1"),
         "mailto:help.desk@wordlace.example.org?subject=s&body=%0A%0A%0A%EC%9C%A0%EC%A0%80%20%EC%A0%95%EB%B3%B4%20%3A%20"
         "u-7%26x%3D1%0A%0A%0Ab"},
    };
    for (const MailCase& c : cases) {
        const std::string link = AppCommon::SupportMailLink("help.desk@wordlace.example.org", c.subject, c.body, c.user);
        EXPECT_EQ(link, c.link) << c.what;
        // A correctly escaped link is of no use if the opener refuses it, so each expected link is
        // also put to the opener's own check.
        EXPECT_TRUE(Platform::XdgLinkOpener::IsOpenable(link)) << c.what;
    }
    // A bare ? in the address would start the query early, so it becomes %3F while the @ stays. An
    // empty subject and body still keep their fields.
    EXPECT_EQ(AppCommon::SupportMailLink("a?b@example.org", "", "", std::nullopt), "mailto:a%3Fb@example.org?subject=&body=");
}

class ReviewQuestion : public AppFixture {
protected:
    // The services are set before Start so that the app starts with them. The opened links and the
    // events are emptied after Start, so each test sees only what it caused itself.
    void SetUp() override {
        AppFixture::SetUp();
        Platform::OnlineServices::SetCurrent(&services_);
        Start();
        Platform::ActivityLog::TakeOpened();
        analytics_.events.clear();
    }
    // Looks up the current popup on every call, so after one question gives way to the next the
    // same call reaches the new one. Do not keep the reference across such a change.
    PopupConfirm& Confirm() {
        auto* confirm = dynamic_cast<PopupConfirm*>(PopupManager::GetCurrentPopup());
        EXPECT_NE(confirm, nullptr);
        return *confirm;
    }
    AvailableOnlineServices services_;
};

TEST_F(ReviewQuestion, NoOpensTheSupportMailWithTheUserFirst) {
    AppObject().ShowEnjoy();
    EXPECT_EQ(analytics_.events, std::vector<std::string>{"funnel_rate_popup"});
    EXPECT_EQ(Confirm().m_Title->text(), Platform::Culture::ToUpper(ExtensionMethod::Locale("ENJOY_TITLE")));
    EXPECT_EQ(Confirm().m_Label_BtnLeft->text(), ExtensionMethod::Locale("ENJOY_NO"));
    Confirm().OnLeft();
    const auto opened = Platform::ActivityLog::TakeOpened();
    ASSERT_EQ(opened.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // link begins with mailto.
    EXPECT_EQ(opened[0].rfind("mailto:", 0), 0u);
    // The pattern begins at the body field, so the user has to come first in the body and not
    // merely somewhere in it.
    EXPECT_NE(opened[0].find("&body=%0A%0A%0A%EC%9C%A0%EC%A0%80%20%EC%A0%95%EB%B3%B4%20%3A%20user-1%0A%0A%0A"),
              std::string::npos)
        << opened[0];
    // Answering no must not count as having rated.
    EXPECT_FALSE(AppCommon::IsReviewAsk());
}

TEST_F(ReviewQuestion, YesLeadsToTheRatingRequestAndRatingIsRemembered) {
    AppObject().ShowEnjoy();
    Confirm().OnRight();
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(analytics_.events, (std::vector<std::string>{"funnel_rate_popup", "funnel_rate_enjoy"}));
    Frames(30); // the rating request follows a tenth of a second later
    EXPECT_EQ(Confirm().m_Title->text(), Platform::Culture::ToUpper(ExtensionMethod::Locale("RATEUS_CONTENTS")));
    EXPECT_EQ(Confirm().m_Label_BtnRight->text(), ExtensionMethod::Locale("RATEUS_RATE"));
    Confirm().OnRight();
    // Only the right button of the second question sets this flag, and it also opens the review
    // page.
    EXPECT_TRUE(AppCommon::IsReviewAsk());
    EXPECT_EQ(Platform::ActivityLog::TakeOpened(), std::vector<std::string>{AppCommon::REVIEW_URL()});
    EXPECT_EQ(analytics_.events.back(), "funnel_rate_reveiw");
    // A new version of the game asks again.
    const std::string version = AppCommon::Version();
    AppCommon::SetVersion("9.9.9");
    EXPECT_FALSE(AppCommon::IsReviewAsk());
    // The version is static and would otherwise carry over into later tests of the same run.
    AppCommon::SetVersion(version);
}

TEST_F(ReviewQuestion, LaterOpensNothing) {
    // Goes straight to the rating request, without the question that normally leads to it.
    AppObject().ShowRateUs();
    Confirm().OnLeft();
    EXPECT_TRUE(Platform::ActivityLog::TakeOpened().empty());
    EXPECT_FALSE(AppCommon::IsReviewAsk());
}

} // namespace
} // namespace AppTest
