/*
 * Sorts clue files into clues, skipped answers and fault messages, carrying on after a bad file or
 * line so that one load reports all the faults it finds. BankFiles gives a sorted list of paths,
 * Load reads them in that order, and Find looks answers up in the result. Clues of one answer stay
 * in reading order across files, so the order of the paths decides the order of the clues.
 */
#include "levelkit/clue_bank.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

namespace levelkit {
namespace {

bool AllLowerLetters(const std::string& word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

} // namespace

ClueBank ClueBank::Load(const std::vector<std::string>& paths) {
    ClueBank bank;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            bank.faults.push_back(path + ": cannot read");
            continue;
        }
        const std::string name = std::filesystem::path(path).filename().string();
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            // The file is opened in binary, so a CRLF ending leaves a '\r' that would become part
            // of the clue text.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            const std::string where = name + ":" + std::to_string(number);
            const size_t tab1 = line.find('\t');
            // Without a first tab, tab2 is npos too, so one test below covers lines with no tab
            // and with one; a third tab is refused as well.
            const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
            if (tab2 == std::string::npos || line.find('\t', tab2 + 1) != std::string::npos) {
                bank.faults.push_back(where + ": not three tab-separated fields");
                continue;
            }
            const std::string answer = line.substr(0, tab1);
            const std::string level = line.substr(tab1 + 1, tab2 - tab1 - 1);
            const std::string text = line.substr(tab2 + 1);
            if (!AllLowerLetters(answer)) {
                bank.faults.push_back(fmt::format("{}: answer \"{}\" is not lower-case a-z", where, answer));
            } else if (level == "0" && text == "skip") {
                // Clues already stored for this answer stay in the map, so a skip shows only in
                // this list.
                bank.skipped.push_back(answer);
            } else if ((level != "1" && level != "2" && level != "3") || text.empty()) {
                bank.faults.push_back(fmt::format("{}: level \"{}\" or its clue is not usable", where, level));
            } else {
                // The level is exactly one digit by now, so '2' - '0' gives 2.
                bank.clues[answer].push_back(BankClue{level[0] - '0', text, where});
            }
        }
    }
    return bank;
}

const std::vector<BankClue>* ClueBank::Find(const std::string& answer) const {
    const auto found = clues.find(answer);
    return found == clues.end() ? nullptr : &found->second;
}

std::vector<std::string> BankFiles(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    // With ec passed, a folder that cannot be opened gives an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("bank-", 0) == 0 && entry.path().extension() == ".tsv") files.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting keeps the clue order the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace levelkit
