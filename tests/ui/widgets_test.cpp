// The game's widgets: FastButton, PressedSoundButton, SpriteImport,
// SpriteAnimator and Loading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/culture.h"
#include "platform/input.h"
#include "platform/text.h"
#include "ui/fast_button.h"
#include "ui/loading.h"
#include "ui/pressed_sound_button.h"
#include "ui/sound_test_support.h"
#include "ui/sprite_animator.h"
#include "ui/sprite_import.h"

namespace SoundTest {
namespace {

using Platform::Color;
using Platform::Node;
using Platform::PointerPhase;
using Platform::Rect;
using Platform::SpriteRef;
using Platform::Vector2;
using Strings = std::vector<std::string>;

// Reads as left, top, width and height, so kOnButton (200, 150) is the middle of the button and
// kOffButton (600, 900) lies well outside it. Moving the rectangle means moving both points with
// it.
constexpr Rect kButtonRect{100, 100, 200, 100};
constexpr Vector2 kOnButton{200, 150};
constexpr Vector2 kOffButton{600, 900};

class WidgetFixture : public SoundFixture {
protected:
    // Only queues the event; nothing reacts until the test runs a frame. Events queued without a
    // frame between them arrive in the same frame, in queue order. Every event uses pointer 0, so
    // Down, Move and Up belong to one touch.
    static void Pointer(PointerPhase phase, Vector2 at) { Platform::Input::QueuePointer(phase, 0, at); }

    // A sounding button at kButtonRect, the sound player up, one frame run.
    PressedSoundButton* SoundingButton() {
        // The fixture's SetUp leaves the clip names empty, so they are assigned here before a
        // press can be expected to play the button clip.
        App::SoundManager::Init();
        WLSoundManager::AssignClipID();
        Node* n = Place(Root(), "Pressed", kButtonRect);
        Paint(*n, Color::White());
        auto* button = n->AddComponent<PressedSoundButton>();
        Frames(1);
        return button;
    }
};

// --- FastButton ---

enum class Release { OnButton, OffButton, SlideOffThenOn, Never };

// One way a press can go. The count in clicks is expected twice: one frame after the press, and
// again after the release, which must add nothing.
struct FastCase {
    const char* name;
    Release release;
    bool destroyOnPress;
    bool interactable;
    int clicks;
};

class FastButtonPress : public WidgetFixture, public ::testing::WithParamInterface<FastCase> {};

// The press lands in the first frame, the click is due in the second, and the release is queued
// only after that. A click that waited for the release would therefore fail the middle check, even
// in the cases where the pointer comes up on the button.
TEST_P(FastButtonPress, ActsOneFrameAfterThePressWhateverTheRelease) {
    const FastCase& c = GetParam();
    Node* n = Place(Root(), "Fast", kButtonRect);
    Paint(*n, Color::White());
    auto* button = n->AddComponent<FastButton>();
    button->SetInteractable(c.interactable);
    Node* fx = Place(*n, "m_FxImage", kButtonRect);
    button->m_FxImage = Paint(*fx, Color::White());
    // The effect image is a child covering the same rectangle as the button. With its raycast
    // target off, it cannot take the pointer in place of the button.
    fx->GetComponent<Platform::Image>()->SetRaycastTarget(false);
    int clicks = 0, hooks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    button->buttonFx = [&] { ++hooks; };
    // Destroys the button from inside its own press event, so the click still waiting for the next
    // frame has to be dropped: this case expects 0 clicks.
    if (c.destroyOnPress) button->onPress.AddListener([n] { Node::Destroy(n); });

    Pointer(PointerPhase::Down, kOnButton);
    Frames(1);
    EXPECT_EQ(clicks, 0) << "not in the frame of the press";
    // The destroyed case is left out because button and m_FxImage belong to the destroyed node and
    // may no longer be read. The disabled case is left out because the hook and the grey belong to
    // an accepted press.
    if (c.interactable && !c.destroyOnPress) {
        EXPECT_EQ(hooks, 1);
        EXPECT_EQ(button->m_FxImage->color(), FastButton::kHeldGrey);
    }
    Frames(1);
    EXPECT_EQ(clicks, c.clicks) << "one frame after the press";

    switch (c.release) {
        case Release::OnButton: Pointer(PointerPhase::Up, kOnButton); break;
        case Release::OffButton:
            // Move and Up are queued together, so the pointer leaves the button and is released
            // within one frame.
            Pointer(PointerPhase::Move, kOffButton);
            Pointer(PointerPhase::Up, kOffButton);
            break;
        case Release::SlideOffThenOn:
            Pointer(PointerPhase::Move, kOffButton);
            Pointer(PointerPhase::Move, kOnButton);
            Pointer(PointerPhase::Up, kOnButton);
            break;
        case Release::Never: break;
    }
    Frames(3);
    EXPECT_EQ(clicks, c.clicks) << "the release runs no listener";
    // While the pointer is still held the image has no reason to be white again, so Never is
    // skipped, and the destroyed button must not be read. The disabled button is included: its
    // image has to be white as well.
    if (!c.destroyOnPress && c.release != Release::Never) {
        EXPECT_EQ(button->m_FxImage->color(), Color::White());
    }
}

INSTANTIATE_TEST_SUITE_P(Widgets, FastButtonPress,
                         ::testing::Values(FastCase{"release_on", Release::OnButton, false, true, 1},
                                           FastCase{"release_off", Release::OffButton, false, true, 1},
                                           FastCase{"slide_off_and_back", Release::SlideOffThenOn, false, true, 1},
                                           FastCase{"still_held", Release::Never, false, true, 1},
                                           FastCase{"destroyed_on_press", Release::Never, true, true, 0},
                                           FastCase{"not_interactable", Release::OnButton, false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the press frame completes normally and the node goes away before the next one. It differs
// from destroyed_on_press, where the node is destroyed while the press is being handled.
TEST_F(WidgetFixture, AFastButtonDestroyedAfterItsPressFrameRunsNothing) {
    Node* n = Place(Root(), "Fast", kButtonRect);
    Paint(*n, Color::White());
    auto* button = n->AddComponent<FastButton>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Pointer(PointerPhase::Down, kOnButton);
    Frames(1);
    Node::Destroy(n);  // between the press and the frame the action is due
    Frames(2);
    EXPECT_EQ(clicks, 0);
}

// --- PressedSoundButton ---

struct PressedCase {
    const char* name;
    bool releaseOn;
    int clicks;
};

class PressedSound : public WidgetFixture, public ::testing::WithParamInterface<PressedCase> {};

// Unlike FastButton, this button clicks on release, and only when the pointer comes up on it. The
// clip is expected at the press in both cases, so sliding off still leaves one sound and 0 clicks.
TEST_P(PressedSound, SoundsAtThePressAndClicksOnRelease) {
    PressedSoundButton* button = SoundingButton();
    int clicks = 0;
    button->onClick.AddListener([&] {
        ++clicks;
        App::SoundManager::PlayFX_BTN();  // a handler sounding again in the same instant
    });
    Pointer(PointerPhase::Down, kOnButton);
    Frames(1);
    EXPECT_EQ(Effects(), Strings{"sfx/DM-CGS-31"}) << "at the press";
    EXPECT_EQ(clicks, 0);
    // The release comes one frame, 1/60 s, after the press. The handler's PlayFX_BTN falls that
    // close to the press sound and must add no second entry to Effects().
    const Vector2 at = GetParam().releaseOn ? kOnButton : kOffButton;
    Pointer(PointerPhase::Move, at);
    Pointer(PointerPhase::Up, at);
    Frames(1);
    EXPECT_EQ(clicks, GetParam().clicks);
    // The handler's sound on release is the press's: one click per tap.
    EXPECT_EQ(Effects(), Strings{"sfx/DM-CGS-31"});
}

INSTANTIATE_TEST_SUITE_P(Widgets, PressedSound,
                         ::testing::Values(PressedCase{"release_on", true, 1}, PressedCase{"release_off", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Down and Up are both queued before a single frame, so the press sound and the handler's sound
// ask for the clip at the same game time. The list must still hold one entry.
TEST_F(WidgetFixture, PressAndClickInOneInstantGiveOneButtonSound) {
    SoundingButton()->onClick.AddListener([] { App::SoundManager::PlayFX_BTN(); });
    Pointer(PointerPhase::Down, kOnButton);
    Pointer(PointerPhase::Up, kOnButton);
    Frames(1);
    EXPECT_EQ(Effects(), Strings{"sfx/DM-CGS-31"});
}

// --- SpriteImport ---

SpriteRef Picture(const std::string& name) { return Platform::Sprite::FromRgba(1, 1, {0, 0, 0, 255}, name); }

// Pictures named "p:" + the entry's name, so a test sees which picture follows which name.
void Fill(SpriteImport& list, const Strings& names) {
    list.m_Names = names;
    list.m_Sprites.clear();
    // The position goes into the picture's name too, so pictures of equal names stay
    // distinguishable: "b", "a", "b" gives p0:b, p1:a and p2:b.
    for (size_t i = 0; i < names.size(); ++i) list.m_Sprites.push_back(Picture("p" + std::to_string(i) + ":" + names[i]));
}

Strings PictureNames(const SpriteImport& list) {
    Strings names;
    for (const SpriteRef& s : list.m_Sprites) names.push_back(s ? s->name() : "none");
    return names;
}

struct SortCase {
    const char* name;
    const char* culture;
    Strings names;
    Strings ascending;  // the names after the first Sort
    Strings pictures;   // the pictures after the first Sort
};

class SpriteSort : public WidgetFixture, public ::testing::WithParamInterface<SortCase> {};

// The first Sort is ascending, the second descending, the third ascending again, and the symbol is
// empty until the first one. Pictures are compared only after the first Sort; the later rounds
// check names and symbol.
TEST_P(SpriteSort, AlternatesAscendingAndDescendingWithThePicturesFollowing) {
    const SortCase& c = GetParam();
    Platform::Culture::SetCurrent(c.culture);
    SpriteImport list;
    Fill(list, c.names);
    EXPECT_EQ(list.GetSortSymbol(), "");

    list.Sort();
    EXPECT_EQ(list.m_Names, c.ascending);
    EXPECT_EQ(PictureNames(list), c.pictures);
    EXPECT_EQ(list.GetSortSymbol(), " ▲");

    list.Sort();
    EXPECT_EQ(list.m_Names, Strings(c.ascending.rbegin(), c.ascending.rend()));
    EXPECT_EQ(list.GetSortSymbol(), " ▼");

    list.Sort();
    EXPECT_EQ(list.m_Names, c.ascending);
    EXPECT_EQ(list.GetSortSymbol(), " ▲");
    // The culture is shared by the whole process, so it is put back for the tests that follow. The
    // checks above are EXPECTs, which do not leave the function, so this line is reached even when
    // one fails.
    Platform::Culture::SetCurrent("en-US");
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, SpriteSort,
    ::testing::Values(SortCase{"plain", "en-US", {"b", "a", "c"}, {"a", "b", "c"}, {"p1:a", "p0:b", "p2:c"}},
                      // Culture order, not code units: "C" after "b", "é" between "e" and "f".
                      SortCase{"letter_case", "en-US", {"b", "C", "a"}, {"a", "b", "C"}, {"p2:a", "p0:b", "p1:C"}},
                      SortCase{"accents", "fr-FR", {"f", "é", "e"}, {"e", "é", "f"}, {"p2:e", "p1:é", "p0:f"}},
                      SortCase{"hangul", "ko-KR", {"다", "가", "나"}, {"가", "나", "다"}, {"p1:가", "p2:나", "p0:다"}},
                      // Equal names all take the picture of the first of them.
                      SortCase{"equal_names", "en-US", {"b", "a", "b"}, {"a", "b", "b"}, {"p1:a", "p0:b", "p0:b"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The match is case-sensitive and stops at the first hit, so the second "star" at position 2 is
// not returned. An unknown name and an empty one both give no picture and index -1.
TEST_F(WidgetFixture, GetSpriteFindsTheFirstExactNameAndSetsTheIndex) {
    SpriteImport list;
    Fill(list, {"star", "Star", "star"});
    struct Row {
        const char* name;
        int index;
        const char* picture;
    };
    for (const Row& row : {Row{"star", 0, "p0:star"}, Row{"Star", 1, "p1:Star"}, Row{"moon", -1, nullptr},
                           Row{"", -1, nullptr}}) {
        SCOPED_TRACE(row.name);
        const SpriteRef got = list.GetSprite(row.name);
        EXPECT_EQ(list._index, row.index);
        EXPECT_EQ(got ? got->name() : "none", row.picture ? row.picture : "none");
    }
    // A name without a picture at its position.
    list.m_Sprites.resize(1);
    // The index follows the name list, not the picture list: "Star" is still found at position 1
    // although only picture 0 is left, so the result is null while _index is 1.
    EXPECT_EQ(list.GetSprite("Star"), nullptr);
    EXPECT_EQ(list._index, 1);
}

// --- SpriteAnimator ---

struct AnimatorCase {
    const char* name;
    int pictures;
    bool loop;
    std::vector<std::pair<double, const char*>> shownAt;  // seconds after Play -> picture
};

class SpriteAnimation : public WidgetFixture, public ::testing::WithParamInterface<AnimatorCase> {};

TEST_P(SpriteAnimation, ShowsEachPictureForItsInterval) {
    const AnimatorCase& c = GetParam();
    Node* n = Place(Root(), "Anim", kButtonRect);
    auto* animator = n->AddComponent<SpriteAnimator>();
    animator->m_Image = Paint(*n, Color::White());
    animator->m_Renderer = Paint(*Place(*n, "Second", kButtonRect), Color::White());
    // 0.2 s is 12 frames of 1/60 s. Apart from the checks at 0, the sample times fall inside an
    // interval rather than on its edge, so a frame of rounding cannot change the expected picture.
    animator->m_Interval = 0.2f;
    for (int i = 0; i < c.pictures; ++i) {
        animator->m_Sprites.push_back(Picture(std::to_string(i)));
        animator->m_Names.push_back(std::to_string(i));
    }
    // Start runs in this frame, before Play, so the times in shownAt count from the Play call
    // alone.
    Frames(1);
    animator->Play(c.loop);
    double at = 0;
    for (const auto& [seconds, picture] : c.shownAt) {
        Seconds(seconds - at);
        at = seconds;
        SCOPED_TRACE(seconds);
        const SpriteRef& shown = animator->m_Image->sprite();
        EXPECT_EQ(shown ? shown->name() : "none", picture);
        EXPECT_EQ(animator->m_Renderer->sprite(), shown);
    }
    // Playing once ends by itself: three pictures take 0.6 s and the last check is at 2.0 s. A
    // loop keeps playing, but not when there is nothing to show.
    EXPECT_EQ(animator->isPlaying(), c.loop && c.pictures > 0);
}

// A round of three pictures lasts 0.6 s. In the loop, 0.7 s is 0.1 s into the second round and
// shows "0", 0.9 s shows "1", and 1.3 s is 0.1 s into the third round and shows "0" again. Played
// once, the last picture stays.
INSTANTIATE_TEST_SUITE_P(
    Widgets, SpriteAnimation,
    ::testing::Values(AnimatorCase{"once", 3, false, {{0, "0"}, {0.1, "0"}, {0.3, "1"}, {0.5, "2"}, {2.0, "2"}}},
                      AnimatorCase{"loop", 3, true, {{0.1, "0"}, {0.5, "2"}, {0.7, "0"}, {0.9, "1"}, {1.3, "0"}}},
                      AnimatorCase{"empty", 0, true, {{0, "none"}, {0.5, "none"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetFixture, SpriteAnimatorPlaysOnAwakeAndPlayRestartsIt) {
    Node* n = Place(Root(), "Anim", kButtonRect);
    auto* animator = n->AddComponent<SpriteAnimator>();
    animator->m_Image = Paint(*n, Color::White());
    animator->m_Interval = 0.2f;
    animator->playOnAwake = true;
    animator->m_Loop = false;
    for (const char* name : {"a", "b"}) {
        animator->m_Sprites.push_back(Picture(name));
        animator->m_Names.push_back(name);
    }
    Frames(1);  // Start
    Seconds(0.3);
    EXPECT_EQ(animator->m_Image->sprite()->name(), "b");
    // Play shows the first picture at once, without waiting for a frame. The check 0.1 s later
    // proves the interval starts from zero again, since carrying on from the 0.3 s already run
    // would show "b".
    animator->Play(false);
    EXPECT_EQ(animator->m_Image->sprite()->name(), "a");
    Seconds(0.1);
    EXPECT_EQ(animator->m_Image->sprite()->name(), "a");
}

// --- Loading ---

TEST_F(WidgetFixture, LoadingCountsDotsTwiceThenStays) {
    // The word changes between counts, as when the language is changed meanwhile.
    std::string word = "Loading";
    // The source holds a reference to the local word and outlives this object, so it has to be
    // taken back before the test returns.
    Loading::SetLabelSource([&word] { return word; });
    Node* n = Place(Root(), "Loading", kButtonRect);
    // Kept inactive while it is put together, so the frame below does not start the count and the
    // times in the table run from the moment it is shown.
    n->SetActive(false);
    auto* loading = n->AddComponent<Loading>();
    loading->m_Loading = n->AddComponent<Platform::Text>();
    Frames(1);
    n->SetActive(true);  // shown: the count starts now
    struct Row {
        double seconds;
        const char* text;
    };
    double at = 0;
    // One dot is added every 0.5 s up to five: 1.9 s is three steps in and shows four dots. The
    // second count starts at 2.5 s with one dot and reaches five at 4.5 s, after which the text no
    // longer changes.
    for (const Row& row : {Row{0, "Loading."}, Row{0.5, "Loading.."}, Row{1.9, "Loading...."}, Row{2.0, "Loading....."},
                           Row{2.4, "Loading....."}, Row{2.5, "Laden."}, Row{4.0, "Laden...."}, Row{4.5, "Laden....."},
                           Row{5.0, "Laden....."}, Row{5.5, "Laden....."}, Row{9.0, "Laden....."}}) {
        Seconds(row.seconds - at);
        at = row.seconds;
        EXPECT_EQ(loading->m_Loading->text(), row.text) << "at " << row.seconds << " s";
        // A new word shows from the next count on, not halfway through this one.
        if (row.seconds == 1.9) word = "Laden";
    }
    // Shown again: it starts over; with no word yet only the dots show.
    word.clear();
    // Turning it off and on restarts the count, and the text is expected at once, before any frame
    // runs.
    n->SetActive(false);
    n->SetActive(true);
    EXPECT_EQ(loading->m_Loading->text(), ".");
    Seconds(0.5);
    EXPECT_EQ(loading->m_Loading->text(), "..");
    Loading::SetLabelSource(nullptr);
}

} // namespace
} // namespace SoundTest
