// What the in-game end-to-end tests read: the letters of a level file, and
// which cells of the shown board are in the current word.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/driver_process.h"
#include "platform/json.h"

namespace E2E {

inline constexpr const char* kAssets = WORDLACE_FIXTURES "/../../assets";

inline std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// The letters of a level file, row by row; '\0' for a blocked cell.
inline std::vector<char> ReadLetters(const std::string& level, const std::string& assets = kAssets) {
    std::ifstream in(assets + "/text/level/" + level);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() < 2) return {};
    const int n = std::stoi(lines[1]);
    std::vector<char> letters;
    for (int k = 0; k < n * n && 2 + k < static_cast<int>(lines.size()); ++k) {
        const auto fields = Split(lines[static_cast<size_t>(2 + k)], '\t');
        letters.push_back(fields.size() > 3 && fields[0] != "1" ? fields[3][0] : '\0');
    }
    return letters;
}

struct CellLook {
    bool focus = false, select = false, done = false, coin = false;
};

// Every cell's look on the board node (m_5x5, m_9x9, m_10x10), by index.
inline std::map<int, CellLook> ReadCells(DriverProcess& app, const std::string& board) {
    std::map<int, CellLook> cells;
    const auto tree = Platform::ParseJson(app.Ask("tree " + board + "/m_GridLayout"));
    if (!tree) return cells;
    for (const auto& block : (*tree)["children"]) {
        const std::string name = block["name"];
        if (name.rfind("block (", 0) != 0) continue;
        CellLook look;
        for (const auto& part : block["children"]) {
            const bool on = part["active"];
            const std::string what = part["name"];
            if (what == "m_focus1") look.focus = on;
            if (what == "m_select") look.select = on;
            if (what == "m_answer") look.done = on;
            if (what == "m_coin" || what == "m_coin_bg") look.coin = look.coin || on;
        }
        cells[std::stoi(name.substr(7))] = look;
    }
    return cells;
}

// Letter -> answer button name, of the buttons shown.
inline std::map<char, std::string> AnswerButtons(DriverProcess& app) {
    std::map<char, std::string> buttons;
    const auto tree = Platform::ParseJson(app.Ask("tree m_AnswerButtons"));
    if (!tree) return buttons;
    for (const auto& button : (*tree)["children"]) {
        if (!button["active"].get<bool>()) continue;
        const std::string letter = button["children"][2]["children"][0].value("text", std::string());
        if (letter.size() == 1 && !buttons.count(letter[0])) buttons[letter[0]] = button["name"];
    }
    return buttons;
}

// Taps answer buttons by letter; the button pressed last is released by a first tap.
class AnswerPad {
public:
    explicit AnswerPad(DriverProcess& app) : app_(app) {}
    // False when no button shows the letter or a tap is refused.
    bool Press(char letter) {
        const auto buttons = AnswerButtons(app_);
        const auto it = buttons.find(letter);
        if (it == buttons.end()) return false;
        if (it->second == last_ && app_.Ask("tap m_AnswerButtons/" + it->second) != "ok") return false;
        if (app_.Ask("tap m_AnswerButtons/" + it->second) != "ok") return false;
        last_ = it->second;
        return true;
    }
    // The game pressed the letter's button itself (a hint): a next press of
    // that letter must release it first.
    void PressedByGame(char letter) {
        const auto buttons = AnswerButtons(app_);
        const auto it = buttons.find(letter);
        last_ = it == buttons.end() ? std::string() : it->second;
    }

private:
    DriverProcess& app_;
    std::string last_;
};

// The open cells of the current word, in reading order.
inline std::vector<int> ReadOpenCells(DriverProcess& app, const std::string& board) {
    std::vector<int> open;
    for (const auto& [index, look] : ReadCells(app, board)) {
        if (look.focus) open.push_back(index);
    }
    return open;
}

} // namespace E2E
