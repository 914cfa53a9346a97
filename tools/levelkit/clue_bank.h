// The clue bank: clues written for the answers by our editors, kept as
// tab-separated files "answer<TAB>level<TAB>clue" (level 1 easy, 2 medium,
// 3 hard; level 0 with the clue "skip" rejects the answer).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace levelkit {

struct BankClue {
    int level = 1;
    std::string text;
    std::string source;  // "file:line", for reports
};

struct ClueBank {
    std::map<std::string, std::vector<BankClue>> clues;  // answer -> clues in file order
    std::vector<std::string> skipped;  // answers an editor rejected
    std::vector<std::string> faults;  // malformed lines, with file and line

    // Reads the files in the order given; an unreadable file is a fault.
    static ClueBank Load(const std::vector<std::string>& paths);
    // The clues of one answer, or none.
    const std::vector<BankClue>* Find(const std::string& answer) const;
};

// The bank files of a folder: every "bank-*.tsv", in name order.
std::vector<std::string> BankFiles(const std::string& dir);

} // namespace levelkit
