// Every clue of the shipped season fits the in-game clue panel in at most two
// lines at the panel's own font size, laid out by the game's text layout with
// the game's fonts.
#include "game/app_test_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/renderer.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/text_layout.h"
#include "puzzle/engine.h"

namespace AppTest {
namespace {

// The file name travels with the clue so that an overflow can be traced to its level.
struct ShippedClue {
    std::string file;
    std::string text;
};

// Files are read as binary so the parser gets their bytes unchanged. One that does not parse is
// reported and skipped, so the others are still checked. Directory order is unspecified, so the
// order of the clues is too.
std::vector<ShippedClue> ShippedClues() {
    std::vector<ShippedClue> clues;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(WORDLACE_SOURCE_ASSETS) + "/text/level")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const auto crossword = InGame::Engine::ParseCrosswordFile(text.str(), nullptr);
        if (!crossword) {
            ADD_FAILURE() << entry.path() << " does not parse";
            continue;
        }
        for (const auto* list : {&crossword->acrossClues, &crossword->downClues}) {
            for (const auto& clue : *list) clues.push_back({entry.path().filename().string(), clue.clue});
        }
    }
    return clues;
}

class ShippedCluesFit : public AppFixture {};

TEST_F(ShippedCluesFit, EveryClueTakesAtMostTwoLinesOfTheCluePanel) {
    Start();
    Platform::Text* panel = Screen().m_Question;
    ASSERT_NE(panel, nullptr);
    Platform::Renderer* renderer = Platform::Renderer::Current();
    ASSERT_NE(renderer, nullptr);
    // Converts the panel's own units to screen pixels: a canvas scale of 2 with a world scale of
    // 0.5 gives 1.
    const float scale = Platform::Screen::canvasScale() * panel->node()->LocalToWorld().scale.y;
    const Platform::Rect box = panel->node()->rect();
    ASSERT_GT(box.width, 100.f);

    // One request serves every clue; only its text changes between layouts, so all are measured
    // under the same conditions.
    Platform::TextLayoutRequest request;
    request.richText = false;
    request.pixelSize = panel->size() * scale;
    request.scale = scale;
    request.alignment = panel->alignment();
    request.wrap = true;
    request.boxWidth = std::round(box.width * scale);
    request.boxHeight = std::round(box.height * scale);

    // The layout wraps: a clue far too long for the panel takes three lines.
    std::string tooLong;
    // 150 characters. If the layout ignored the box width, every clue would count as one line and
    // the real check below would pass without testing anything.
    for (int i = 0; i < 30; ++i) tooLong += "clue ";
    request.text = tooLong;
    EXPECT_GE(Platform::LayoutText(request, renderer->fonts()).lineCount, 3);

    const std::vector<ShippedClue> clues = ShippedClues();
    // At least 11250 clues must be found, so a missing or half-read level folder cannot pass as
    // having no overflows.
    ASSERT_GE(clues.size(), 1250u * 9);
    std::vector<std::string> overflows;
    for (const ShippedClue& clue : clues) {
        request.text = clue.text;
        const int lines = Platform::LayoutText(request, renderer->fonts()).lineCount;
        if (lines > 2) overflows.push_back(clue.file + ": \"" + clue.text + "\" takes " + std::to_string(lines) + " lines");
    }
    // The message after the check is evaluated only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(overflows.empty()) << overflows.size() << " clues overflow, the first: " << overflows.front();
}

} // namespace
} // namespace AppTest
