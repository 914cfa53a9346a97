// Frames that repaint only what changed: a frame that changes nothing paints
// no pixel, a count-down label's change repaints only the label, and after
// every kind of change (texts in Korean and Thai, moves, fades, scaling,
// order, hiding, pictures, destruction, a running tween) the damage-tracked
// frame at 3840x2160 is pixel for pixel the frame painted from nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/canvas_group.h"
#include "platform/capture.h"
#include "platform/sdl/software_renderer.h"
#include "platform/sprite.h"
#include "platform/text.h"
#include "scene/scene_test_support.h"

namespace SceneTest {
namespace {

// A picture with soft edges and every alpha, so blending shows in a compare.
SpriteRef Gradient(int width, int height, uint8_t tone) {
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The first row and column are fully transparent. Elsewhere alpha rises along x and
            // jumps by 97 per row, wrapping at 256: in a 64 wide picture x = 32 gives 127, so row
            // 1 has 127 + 97 = 224 and row 2 has 321 % 256 = 65.
            const auto a = static_cast<uint8_t>(x == 0 || y == 0 ? 0 : (x * 255 / width + y * 97) % 256);
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 255 / width), tone, static_cast<uint8_t>(y * 255 / height), a});
        }
    }
    return Sprite::FromRgba(width, height, std::move(rgba), "gradient");
}

// Alpha is 255 throughout. The remainders keep the channels within a byte, red at 200 to 239 and
// blue at 120 to 179, while neighbouring pixels still differ, so a patch repainted at the wrong
// offset shows up in a compare.
SpriteRef Opaque(int width, int height) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) rgba.insert(rgba.end(), {static_cast<uint8_t>(200 + x % 40), 180, static_cast<uint8_t>(120 + y % 60), 255});
    return Sprite::FromRgba(width, height, std::move(rgba), "background");
}

// Returns the component, not the node, so that a test can change the text or colour later.
Text* Label(Node& node, const std::string& text, float size, TextAnchor align = TextAnchor::MiddleCenter) {
    TextDef def;
    def.text = text;
    def.size = size;
    def.color = Color{0.2f, 0.15f, 0.1f, 1};
    def.alignment = align;
    return node.AddComponent<Text>(def);
}

// The output size is a template argument because the base fixture asks for it through virtual
// functions, and the pixel conversions below need the same numbers.
template <int W, int H>
class DamageFixture : public SceneFixture {
protected:
    int width() const override { return W; }
    int height() const override { return H; }
    // A cast to a reference throws std::bad_cast if the backend draws with another renderer, so
    // the test fails there instead of reading statistics that do not exist.
    SoftwareRenderer& renderer() { return dynamic_cast<SoftwareRenderer&>(backend_->renderer()); }

    RgbImage Shot() {
        auto image = renderer().ReadPixels({0, 0, W, H});
        // Not a fatal assertion, since those cannot be used in a function that returns a value. A
        // failed read is recorded here and an empty image goes back to the caller.
        EXPECT_TRUE(image);
        return image ? *image : RgbImage{};
    }
    // The frame as it stands, painted from nothing (no frame logic runs).
    RgbImage Fresh() {
        // Without this the renderer would find nothing changed and keep its old pixels, and the
        // compare would hold the tracked picture against itself.
        renderer().InvalidateAll();
        renderer().BeginFrame(Color::Black());
        Scene::Draw(renderer());
        renderer().EndFrame();
        return Shot();
    }
    // Counts pixels, not bytes: a pixel adds 1 however many of its three channels differ. Images
    // of different sizes give -1, which fails a comparison with 0 just as a difference does.
    static int Differing(const RgbImage& a, const RgbImage& b) {
        if (a.pixels.size() != b.pixels.size()) return -1;
        int n = 0;
        for (size_t i = 0; i < a.pixels.size(); i += 3) {
            n += a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] || a.pixels[i + 2] != b.pixels[i + 2];
        }
        return n;
    }
    // The label's box in renderer pixels (rows top first).
    PixelBox PixelsOf(const Node& node) const {
        // Screen y grows upwards and pixel rows grow downwards, so the top edge becomes the first
        // row. With H = 1280 a screen rectangle {460, 1120, 220, 80} gives x 460 to 681 and y 1280
        // - 1200 = 80 to 1280 - 1120 + 1 = 161. The extra 1 leaves room for an edge that falls
        // inside a pixel.
        const Rect s = Screen::WorldToScreen(node.WorldRect());
        return {static_cast<int>(s.x), H - static_cast<int>(s.y + s.height), static_cast<int>(s.x + s.width + 1),
                H - static_cast<int>(s.y) + 1};
    }
};

class FrameDamage : public DamageFixture<720, 1280> {};

TEST_F(FrameDamage, AFrameThatChangesNothingPaintsNoPixel) {
    Node* back = Place(Root(), "back", {0, 0, 720, 1280});
    back->AddComponent<Image>()->SetSprite(Opaque(90, 160));
    Node* panel = Place(Root(), "panel", {60, 300, 600, 500});
    ImageDef rounded;
    rounded.color = Color{1, 1, 1, 0.8f};
    rounded.cornerRadius = 30;
    panel->AddComponent<Image>(rounded);
    Node* title = Place(*panel, "title", {80, 600, 560, 120});
    Label(*title, "오늘의 퍼즐", 48);
    Node* icon = Place(*panel, "icon", {300, 350, 120, 120});
    icon->AddComponent<Image>()->SetSprite(Gradient(64, 64, 90));
    Frames(2);
    // Shows that the scene was really drawn; otherwise the zeros expected below would hold for an
    // empty screen too.
    EXPECT_GT(renderer().lastFrame().operations, 0u);
    // Taking the regions also clears them, so the loop below starts with none left over from the
    // first frames.
    EXPECT_FALSE(renderer().TakeChangedRegions().empty());

    for (int frame = 0; frame < 3; ++frame) {
        Frames(1);
        EXPECT_EQ(renderer().lastFrame().pixelsPainted, 0u) << frame;
        EXPECT_EQ(renderer().lastFrame().regions, 0u) << frame;
        EXPECT_FALSE(renderer().lastFrameChanged());
        EXPECT_TRUE(renderer().TakeChangedRegions().empty()) << "nothing to upload";
    }
    // A change made and undone before the frame is drawn paints nothing either.
    panel->SetAnchoredPosition(panel->anchoredPosition() + Vector2{5, 0});
    // Damage therefore follows from what is to be drawn, not from a setter having been called.
    panel->SetAnchoredPosition(panel->anchoredPosition() - Vector2{5, 0});
    Frames(1);
    EXPECT_EQ(renderer().lastFrame().pixelsPainted, 0u);
}

TEST_F(FrameDamage, ACountDownLabelsChangeRepaintsOnlyTheLabel) {
    Node* back = Place(Root(), "back", {0, 0, 720, 1280});
    back->AddComponent<Image>()->SetSprite(Opaque(90, 160));
    Node* hud = Place(Root(), "hud", {0, 1100, 720, 180});
    Paint(*hud, Color{0.9f, 0.6f, 0.2f, 1});
    Label(*Place(*hud, "coins", {20, 1120, 200, 80}), "1,250", 40);
    Node* timer = Place(*hud, "m_MissionTimer", {460, 1120, 220, 80});
    Text* countDown = Label(*timer, "01:00", 40);
    Frames(2);
    // Drops the regions of the first full painting, so that the ones taken later come from the
    // text change alone.
    renderer().TakeChangedRegions();

    countDown->SetText("00:59");
    Frames(1);
    const PixelBox label = PixelsOf(*timer);
    const auto& stats = renderer().lastFrame();
    // The limits below would also hold for a frame that painted nothing, so a missed change has to
    // be ruled out first.
    ASSERT_GT(stats.regions, 0u);
    EXPECT_LE(stats.damagedArea, label.area());
    // The background, the bar and the label's glyphs, inside the label only.
    EXPECT_LE(stats.pixelsPainted, static_cast<uint64_t>(label.area()) * 3);
    for (const PixelBox& r : renderer().TakeChangedRegions()) {
        EXPECT_TRUE(label.Contains(r)) << r.x0 << "," << r.y0 << "-" << r.x1 << "," << r.y1;
    }
    // The statistics are read before this point, because Fresh() draws another frame with the same
    // renderer.
    const RgbImage tracked = Shot();
    EXPECT_EQ(Differing(tracked, Fresh()), 0);
}

// 4K full screen: the canvas letterboxed in the middle of a landscape output.
class FrameDamage4K : public DamageFixture<3840, 2160> {
protected:
    // A change is made once, before the first of its frames. One frame is enough for a change that
    // is complete at once; a running tween needs more.
    struct Step {
        std::string name;
        std::function<void()> change;
        int frames = 1;
    };

    // Runs each step's frames; after every frame the damage-tracked picture
    // must be the fresh one.
    void Check(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            step.change();
            for (int f = 0; f < step.frames; ++f) {
                Frames(1);
                // Stored before Fresh() runs, since that overwrites the same pixels. With both
                // calls as arguments of Differing the order would be unspecified, and the fresh
                // picture could be compared with itself.
                const RgbImage tracked = Shot();
                // A fatal failure leaves Check but not the test that called it: the remaining
                // steps are skipped, and the picture is still written.
                ASSERT_EQ(Differing(tracked, Fresh()), 0) << step.name << ", frame " << f;
            }
        }
    }

    // A title-like screen: background, a sign with texts, a list under a mask, a popup.
    void Build(const std::string& heading, const std::string& paragraph, const std::vector<std::string>& rows) {
        // Creation order is sibling order and so drawing order: back, sign, icon, list, popup. The
        // step that puts the popup under the sign counts on back being at index 0.
        Node* back = Place(Root(), "back", {0, 0, 720, 1280});
        back->AddComponent<Image>()->SetSprite(Opaque(180, 320));
        sign_ = Place(Root(), "sign", {60, 700, 600, 400});
        ImageDef rounded;
        rounded.color = Color{1, 0.97f, 0.9f, 1};
        rounded.cornerRadius = 40;
        sign_->AddComponent<Image>(rounded);
        heading_ = Label(*Place(*sign_, "heading", {90, 980, 540, 100}), heading, 56);
        paragraphNode_ = Place(*sign_, "paragraph", {90, 720, 540, 250});
        paragraph_ = Label(*paragraphNode_, paragraph, 34, TextAnchor::UpperLeft);
        icon_ = Place(Root(), "icon", {300, 560, 120, 120});
        icon_->AddComponent<Image>()->SetSprite(Gradient(48, 48, 60));
        list_ = Place(Root(), "list", {60, 120, 600, 400});
        list_->AddComponent<RectMask>();
        Paint(*list_, Color{0.3f, 0.5f, 0.7f, 0.6f});
        for (size_t i = 0; i < rows.size(); ++i) {
            // Rows are 100 high and 110 apart, starting at the list's top edge: row 0 spans 420 to
            // 520. Row 3 spans 90 to 190 and sticks out below the list's bottom at 120, so the
            // mask has something to cut.
            Node* row = Place(*list_, "row" + std::to_string(i), {60, 420 - 110.f * static_cast<float>(i), 600, 100});
            Label(*row, rows[i], 40, TextAnchor::MiddleLeft);
            rows_.push_back(row);
        }
        popup_ = Place(Root(), "popup", {110, 400, 500, 500});
        ImageDef dim;
        dim.color = Color{0.1f, 0.1f, 0.2f, 0.85f};
        dim.cornerRadius = 24;
        popup_->AddComponent<Image>(dim);
        Label(*Place(*popup_, "text", {130, 600, 460, 120}), heading, 44)->SetColor(Color::White());
        group_ = popup_->AddComponent<CanvasGroup>();
        // The popup starts fully faded out and first shows when a step raises the alpha to 0.5.
        group_->SetAlpha(0);
    }

    // The texts are copied into the lambdas, so the steps do not depend on the arguments staying
    // alive. They do hold this, and need Build to have filled in the nodes.
    std::vector<Step> Steps(const std::string& otherHeading, const std::string& otherParagraph) {
        // The steps add up, each starting from the scene the one before left, so their order
        // matters. Scrolling walks through all of rows_ and must come before rows_[2] is
        // destroyed, because the vector keeps the stale pointer. Making the popup first and then
        // moving it to index 1 gives back, popup, sign, icon, list.
        return {
            {"nothing", [] {}},
            {"heading text", [=, this] { heading_->SetText(otherHeading); }},
            {"paragraph rewrapped", [this] { paragraphNode_->SetSizeDelta({380, 250}); }},
            {"paragraph text", [=, this] { paragraph_->SetText(otherParagraph); }},
            {"sign moved", [this] { sign_->SetAnchoredPosition(sign_->anchoredPosition() + Vector2{-35, 22}); }},
            {"popup fades in", [this] { group_->SetAlpha(0.5f); }},
            {"popup scaled", [this] { popup_->SetLocalScale({0.8f, 0.8f}); }},
            {"popup under the sign", [this] { popup_->SetAsFirstSibling(); popup_->SetSiblingIndex(1); }},
            {"icon tinted", [this] { icon_->GetComponent<Image>()->SetColor(Color{1, 0.5f, 0.5f, 1}); }},
            {"icon picture swapped", [this] { icon_->GetComponent<Image>()->SetSprite(Gradient(40, 56, 200)); }},
            {"list scrolled", [this] { for (Node* row : rows_) row->SetAnchoredPosition(row->anchoredPosition() + Vector2{0, 47}); }},
            {"row hidden", [this] { rows_[1]->SetActive(false); }},
            {"row destroyed", [this] { Node::Destroy(rows_[2]); }},
            {"icon slides", [this] {
                 TweenDef slide;
                 // 0.1 s is 6 frames of 1/60 s. The step runs 8, so the compare covers the slide
                 // itself, its end and the still frames after it.
                 slide.duration = 0.1f;
                 slide.ease = Ease::OutQuad;
                 Tween::MoveAnchoredTo(icon_, icon_->anchoredPosition() + Vector2{150, 90}, slide);
             }, 8},
            {"popup goes", [this] { popup_->SetActive(false); }},
        };
    }

    Node *sign_ = nullptr, *paragraphNode_ = nullptr, *icon_ = nullptr, *list_ = nullptr, *popup_ = nullptr;
    Text *heading_ = nullptr, *paragraph_ = nullptr;
    CanvasGroup* group_ = nullptr;
    std::vector<Node*> rows_;
};

TEST_F(FrameDamage4K, KoreanScreensMatchTheFramePaintedFromNothing) {
    Build("오늘의 퍼즐 <color=#e05020>5x5</color>", "단어를 모두 찾으면 <b>보상</b>을 받을 수 있습니다. 제한 시간 안에 풀어 보세요!",
          {"받은 메시지 3개", "출석 보상 · 코인 100", "힌트 2개", "새 시즌이 곧 시작됩니다"});
    // Lets the first full painting pass, so that the step that changes nothing really starts from
    // a settled picture.
    Frames(2);
    // The new heading has no colour tag, so this step removes a coloured run as well as changing
    // the letters.
    Check(Steps("다음 퍼즐", "시간이 얼마 남지 않았습니다. 힌트를 사용해 보세요."));
    EXPECT_TRUE(WritePng(Shot(), std::string(WORDLACE_BUILD_DIR) + "/damage_4k_korean.png"));
}

// Thai stacks vowels and tone marks above and below its letters and writes words without spaces,
// so both the extent of the glyphs and the line breaks put other demands on the damage boxes than
// Korean does.
TEST_F(FrameDamage4K, ThaiScreensMatchTheFramePaintedFromNothing) {
    Build("ปริศนาวันนี้ <color=#e05020>5x5</color>", "ค้นหาคำทั้งหมดเพื่อรับ<b>รางวัล</b> ไขปริศนาให้เสร็จก่อนหมดเวลา แล้วรับเหรียญเพิ่ม",
          {"ข้อความ 3 ฉบับ", "รางวัลเข้าสู่ระบบ · 100 เหรียญ", "คำใบ้ 2 ครั้ง", "ฤดูกาลใหม่กำลังจะมา"});
    Frames(2);
    Check(Steps("ปริศนาถัดไป", "เหลือเวลาไม่มากแล้ว ลองใช้คำใบ้ดูสิ"));
    EXPECT_TRUE(WritePng(Shot(), std::string(WORDLACE_BUILD_DIR) + "/damage_4k_thai.png"));
}

} // namespace
} // namespace SceneTest
