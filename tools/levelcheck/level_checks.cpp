/*
 * Checks crossword level files one by one and then as a season, reporting each fault under a file
 * or series name. SeasonCheck::CheckFile parses a text, rebuilds its grid and compares the stored
 * positions, numbers, answers, clues and reminder lines with what that grid implies. Along the way
 * it adds to figures, clue owners and answer sets shared by the levels, so later files are judged
 * against earlier ones and call order matters. Finish comes after the last file and judges the
 * totals. ShowLevel stands apart and prints one level as readable text.
 */
#include "levelcheck/level_checks.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <regex>
#include <string_view>

#include <fmt/format.h>

#include "puzzle/engine.h"

namespace levelcheck {
namespace {

// Gives one part more than there are separators, keeping empty parts. A text ending in a line feed
// therefore has an empty last part, which the line arithmetic in CheckFile counts on, and an empty
// text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

std::string Lower(std::string text) {
    // tolower is undefined for negative values, which bytes above 127 are where char is signed,
    // hence the cast to unsigned char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The grid as letters and '#', or why it cannot be one.
std::optional<levelkit::Grid> GridOf(const Crossword& crossword, std::string* fault) {
    // Block cells are skipped in the loop and keep the value the grid starts with, so only letters
    // are written.
    levelkit::Grid grid(crossword.size);
    for (int r = 0; r < crossword.size; ++r) {
        for (int c = 0; c < crossword.size; ++c) {
            const CrosswordCell& cell = crossword.cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
            if (cell.isBlock) continue;
            // The range check comes before the narrowing cast, so the 16-bit character always fits
            // a char. The first bad cell ends the conversion.
            if (cell.correctCharacter < u'a' || cell.correctCharacter > u'z') {
                *fault = fmt::format("cell ({}, {}) holds a letter outside a-z", r, c);
                return std::nullopt;
            }
            grid.At(r, c) = static_cast<char>(cell.correctCharacter);
        }
    }
    return grid;
}

// An unbroken line of letters in one direction. Length 1 is a letter with no neighbour that way,
// which is not a word.
struct Run {
    Pos start;
    int length = 0;
};

// Steps back to the first letter, then counts forward. In the row "#cat#", column 3 leads back to
// column 1 and a length of 3. There are no bounds tests here: the loops rely on IsLetter being
// false outside the grid. Callers pass letter cells only.
Run RunThrough(const levelkit::Grid& grid, int r, int c, bool across) {
    const int dr = across ? 0 : 1, dc = across ? 1 : 0;
    int sr = r, sc = c;
    while (grid.IsLetter(sr - dr, sc - dc)) sr -= dr, sc -= dc;
    int length = 0;
    while (grid.IsLetter(sr + dr * length, sc + dc * length)) ++length;
    return Run{Pos(sr, sc), length};
}

void CheckPositions(const Crossword& crossword, const levelkit::Grid& grid, std::vector<std::string>& faults) {
    for (int r = 0; r < grid.n; ++r) {
        for (int c = 0; c < grid.n; ++c) {
            const CrosswordCell& cell = crossword.cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
            // These are the values a block cell has to hold. A letter cell replaces all four
            // below.
            Pos acrossStart, acrossEnd(0, -1), downStart, downEnd(-1, 0);
            if (!cell.isBlock) {
                const Run across = RunThrough(grid, r, c, true);
                const Run down = RunThrough(grid, r, c, false);
                acrossStart = across.start;
                // The end is the last letter itself, hence the - 1: a start in column 1 with
                // length 3 ends in column 3. A lone letter has the same start and end.
                acrossEnd = Pos(across.start.rowIndex, across.start.colIndex + across.length - 1);
                downStart = down.start;
                downEnd = Pos(down.start.rowIndex + down.length - 1, down.start.colIndex);
            }
            if (cell.acrossStartPos != acrossStart || cell.acrossEndPos != acrossEnd)
                faults.push_back(fmt::format("cell ({}, {}): across word position disagrees with the grid", r, c));
            if (cell.downStartPos != downStart || cell.downEndPos != downEnd)
                faults.push_back(fmt::format("cell ({}, {}): down word position disagrees with the grid", r, c));
        }
    }
}

void CheckNumbers(const Crossword& crossword, const levelkit::Slots& slots, std::vector<std::string>& faults) {
    const int n = crossword.size;
    // Row-major, in size_t throughout so the index never overflows as int.
    const auto at = [n](int r, int c) {
        return static_cast<size_t>(r) * static_cast<size_t>(n) + static_cast<size_t>(c);
    };
    // Zero means no number is due. An across and a down word that begin in the same cell write the
    // same entry, so the two slots have to carry the same number.
    std::vector<int> expected(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
    for (const auto* list : {&slots.across, &slots.down}) {
        for (const auto& slot : *list) expected[at(slot.row, slot.col)] = slot.number;
    }
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const CrosswordCell& cell = crossword.cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
            const int want = expected[at(r, c)];
            // Both fields are tested, so an unnumbered cell must also hold number 0; a leftover
            // number with the flag off is a fault.
            if (cell.isNumbered != (want != 0) || cell.number != want)
                faults.push_back(fmt::format("cell ({}, {}) is numbered {} where reading order gives {}", r, c,
                                             cell.isNumbered ? cell.number : 0, want));
        }
    }
    for (int across = 1; across >= 0; --across) {
        const auto& slotList = across ? slots.across : slots.down;
        const auto& clues = across ? crossword.acrossClues : crossword.downClues;
        std::vector<int> want, have;
        for (const auto& slot : slotList) want.push_back(slot.number);
        for (const auto& clue : clues) have.push_back(clue.number);
        // Comparing whole vectors covers count, values and order together, so the right numbers in
        // the wrong order are a fault too.
        if (want != have)
            faults.push_back(fmt::format("{} clue numbers [{}] do not match the grid's words [{}]", across ? "across" : "down",
                                         fmt::join(have, " "), fmt::join(want, " ")));
    }
}

} // namespace

// The share a series must reach on average, used by Finish. It is stricter than CheckedFloor, the
// limit for a single level: a 5x5 level may have 0.85 as long as its series averages 0.95.
double MinCheckedShare(int gridSize) {
    if (gridSize <= 5) return 0.95;
    if (gridSize <= 7) return 0.85;
    return 0.70;
}

double CheckedFloor(int gridSize) {
    if (gridSize <= 5) return 0.85;
    if (gridSize <= 7) return 0.75;
    return 0.62;
}

SeasonCheck::SeasonCheck(const CheckLists& lists) : lists_(lists) {
    // Without the dictionary this set stays empty, no clue counts as a definition, and the gloss
    // share in Finish is 0.
    if (lists_.wordnet) definitions_ = levelkit::DefinitionKeys(*lists_.wordnet);
}

// The whole name must match and both sizes must agree: "season1_7x7_12" gives (7, 12), while
// "season1_7x9_12" gives nothing. Callers treat nothing as a level outside any series.
std::optional<std::pair<int, int>> SeriesAndStage(const std::string& name) {
    static const std::regex pattern(R"(season1_(\d+)x(\d+)_(\d+))");
    std::smatch match;
    if (!std::regex_match(name, match, pattern) || match[1] != match[2]) return std::nullopt;
    return std::make_pair(std::stoi(match[1]), std::stoi(match[3]));
}

// Levels of one series have to come in ascending stage order, because the repeat rule for clues
// subtracts the last stage seen from the current one. A file that does not parse or has no valid
// grid is reported and adds nothing to the series figures.
void SeasonCheck::CheckFile(const std::string& name, const std::string& text) {
    ++files_;
    // Recorded before anything can fail, so Finish does not also call a broken file missing.
    names_.insert(name);
    std::vector<std::string> faults;
    auto report = [&] {
        for (const auto& fault : faults) Fault(name, fault);
    };
    if (text.find('\r') != std::string::npos) faults.push_back("carriage return in the file");
    if (text.empty() || text.back() != '\n') faults.push_back("does not end with a line feed");
    std::string error;
    const auto crossword = InGame::Engine::ParseCrosswordFile(text, &error);
    if (!crossword) {
        faults.push_back("does not parse: " + error);
        return report();
    }
    const auto series = SeriesAndStage(name);
    if (crossword->name != name) faults.push_back(fmt::format("name line \"{}\" is not the file name", crossword->name));
    if (series) {
        const int wantSize = std::min(series->first, 10);  // the 11 slot plays on the 10-row board
        if (crossword->size != wantSize) faults.push_back(fmt::format("grid size {} where {} is due", crossword->size, wantSize));
    }
    std::string fault;
    const auto grid = GridOf(*crossword, &fault);
    if (!grid) {
        faults.push_back(fault);
        return report();
    }
    const auto slots = levelkit::FindSlots(*grid);
    for (int r = 0; r < grid->n; ++r) {
        for (int c = 0; c < grid->n; ++c) {
            // A letter needs a run of at least two in one direction; length 1 both ways means it
            // belongs to no word.
            if (grid->IsLetter(r, c) && RunThrough(*grid, r, c, true).length < 2 && RunThrough(*grid, r, c, false).length < 2)
                faults.push_back(fmt::format("letter at ({}, {}) lies in no word", r, c));
        }
    }
    if (!levelkit::LettersConnected(*grid)) faults.push_back("letters are not one connected group");
    if (grid->Density() < kMinDensity) faults.push_back(fmt::format("letter density {:.2f} is below {:.2f}", grid->Density(), kMinDensity));
    const bool symmetric = levelkit::IsSymmetric(*grid);
    if (!symmetric) faults.push_back("the blocks are not the same after a half turn");
    if (const int empty = levelkit::EmptyLines(*grid)) faults.push_back(fmt::format("{} rows or columns without letters", empty));
    const double checked = levelkit::CheckedShare(*grid);
    // The small allowance keeps a share that is exactly at the floor from failing through
    // floating-point rounding.
    if (checked + 1e-9 < CheckedFloor(grid->n))
        faults.push_back(fmt::format("{:.0f} % of the letters are in an across and a down word, below {:.0f} %", checked * 100,
                                     CheckedFloor(grid->n) * 100));
    CheckPositions(*crossword, *grid, faults);
    CheckNumbers(*crossword, slots, faults);

    // Clue lines as written: the answer in the second field, then the tail.
    const auto lines = Split(text, '\n');
    // Zero-based line positions. For size 5 with 10 across and 9 down clues, the across lines
    // start at 28, one line separates the lists, the down lines start at 39 and the tail at 48.
    const size_t acrossAt = 3 + static_cast<size_t>(crossword->size * crossword->size);
    const size_t downAt = acrossAt + crossword->acrossClues.size() + 1;
    const size_t tailAt = downAt + crossword->downClues.size();
    std::vector<std::string> clueLines(lines.begin() + static_cast<long>(acrossAt), lines.begin() + static_cast<long>(downAt) - 1);
    clueLines.insert(clueLines.end(), lines.begin() + static_cast<long>(downAt), lines.begin() + static_cast<long>(tailAt));
    // Slots and clues are both listed across first, then down, as clueLines is, so one index i
    // stands for the same word in all three. The pointers refer into slots and crossword, which
    // must stay alive and unchanged.
    std::vector<const levelkit::Slot*> slotOrder;
    for (const auto* list : {&slots.across, &slots.down}) {
        for (const auto& slot : *list) slotOrder.push_back(&slot);
    }
    std::vector<const CrosswordClue*> clueOrder;
    for (const auto* list : {&crossword->acrossClues, &crossword->downClues}) {
        for (const auto& clue : *list) clueOrder.push_back(&clue);
    }
    // Only the totals are compared; CheckNumbers has already compared the numbers. When they
    // differ, words and clues cannot be paired, so the loop below and the comparison with earlier
    // levels are skipped, while the grid figures are still added.
    const bool numbersMatch = slotOrder.size() == clueOrder.size();
    std::unordered_set<std::string> answers, levelClues;
    // The series in the name takes priority over the grid size, so the 11 series keeps its own
    // figures although its grids have size 10.
    const int seriesKey = series ? series->first : grid->n;
    SeriesFigures& figures = figures_[seriesKey];
    const levelkit::ClueRules rules{lists_.blocklist, lists_.sensitive, lists_.wordnet ? &lists_.wordnet->baseForms : nullptr,
                                    lists_.words};
    // The same rules without the sensitive list and the word list. An answer that fails under
    // rules but passes under these is counted as a sensitive hit.
    const levelkit::ClueRules plainRules{lists_.blocklist, nullptr, rules.baseForms};
    for (size_t i = 0; numbersMatch && i < slotOrder.size(); ++i) {
        const std::string answer = levelkit::SlotText(*grid, *slotOrder[i]);
        const std::string& clue = clueOrder[i]->clue;
        const std::string where = fmt::format("{} {}", slotOrder[i]->across ? "across" : "down", slotOrder[i]->number);
        const auto fields = Split(clueLines[i], '\t');
        if (fields[1] != answer) faults.push_back(fmt::format("{}: clue line names \"{}\", the grid spells \"{}\"", where, fields[1], answer));
        if (!answers.insert(answer).second) faults.push_back(fmt::format("{}: answer \"{}\" twice in the level", where, answer));
        if (auto why = levelkit::AnswerFault(answer, rules)) {
            faults.push_back(fmt::format("{}: answer {}", where, *why));
            figures.sensitiveHits += !levelkit::AnswerFault(answer, plainRules);
        }
        if (lists_.words && !lists_.words->count(answer)) faults.push_back(fmt::format("{}: \"{}\" is in no word list", where, answer));
        ++figures.answers;
        // Not a fault of the level by itself; Finish judges the share over the whole series.
        if (lists_.familiar && !lists_.familiar->count(answer)) ++figures.unfamiliar;
        if (auto why = levelkit::ClueFault(clue, answer, rules)) {
            faults.push_back(fmt::format("{}: clue \"{}\": {}", where, clue, *why));
            // These counts recognise the kind of fault by how the message from ClueFault begins,
            // so rewording it there without changing the text here would leave them at zero.
            figures.stemLeaks += why->rfind("gives the answer away", 0) == 0;
            figures.sensitiveHits += why->rfind("sensitive word", 0) == 0;
        }
        size_t characters = 0;
        // Counts UTF-8 characters rather than bytes by skipping continuation bytes, which have the
        // form 10xxxxxx. An "é" is the two bytes c3 a9 and counts once.
        for (char c : clue) characters += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
        figures.clueLengths.push_back(characters);
        figures.glossClues += definitions_.count(levelkit::GlossKey(clue)) != 0;
        if (lists_.bank) {
            const auto* written = lists_.bank->Find(answer);
            // With no entry for the answer there is no list to search, and found is only a
            // placeholder. The test below asks for written first, so the placeholder is never
            // compared.
            const auto found = written ? std::find_if(written->begin(), written->end(), [&](const auto& c) { return c.text == clue; })
                                       : std::vector<levelkit::BankClue>::const_iterator{};
            if (!written || found == written->end()) {
                faults.push_back(fmt::format("{}: clue \"{}\" is not in the clue bank for \"{}\"", where, clue, answer));
            } else if (series) {
                // Stages start at 1, hence the - 1: stages 1 to kStagesPerBlock share block 0. The
                // pair holds a sum and a count, from which an average can be taken.
                auto& block = figures.clueLevelByBlock[(series->second - 1) / kStagesPerBlock];
                block.first += found->level;
                ++block.second;
            }
        }
        // Clues that differ only in the case of ASCII letters count as the same clue, both within
        // the level and across levels.
        const std::string key = Lower(clue);
        if (!levelClues.insert(key).second) {
            faults.push_back(fmt::format("{}: clue \"{}\" twice in the level", where, clue));
        } else {
            const int stage = series ? series->second : 0;
            // If the clue is already known, emplace leaves the entry as it is and returns it with
            // fresh false, so answer and file stay those of the first use.
            auto [owner, fresh] = clueOwner_.emplace(key, ClueUse{answer, name, {}});
            auto last = owner->second.lastStage.find(seriesKey);
            // A clue text stands for one answer; a series prints it again only long after.
            if (owner->second.answer != answer ||
                (last != owner->second.lastStage.end() && (stage == 0 || stage - last->second < kRepeatGap))) {
                // Reached when the clue already stands for another answer, or returns in this
                // series too soon. A level without a stage has no distance to measure, so any
                // repeat under its key counts. The file named is the first user, which may not be
                // the nearest one.
                faults.push_back(fmt::format("{}: clue \"{}\" is also used in {}", where, clue, owner->second.file));
            } else if (last != owner->second.lastStage.end()) {
                ++figures.repeatedInSeries;
            } else if (!fresh) {
                ++figures.repeatedClues;
            }
            // Updated after a fault as well, so the next gap is measured from this level and not
            // from the earlier use.
            owner->second.lastStage[seriesKey] = stage;
        }
        if (series) ++answerUses_[series->first][answer];
    }

    if (numbersMatch) {
        // set_intersection needs both ranges sorted, which the unordered answers are not.
        const std::set<std::string> mine(answers.begin(), answers.end());
        // Holds only levels checked before this one, so each pair is compared once and the fault
        // falls on the later file.
        auto& earlier = seriesAnswers_[seriesKey];
        for (const auto& [file, theirs] : earlier) {
            std::vector<std::string> common;
            std::set_intersection(mine.begin(), mine.end(), theirs.begin(), theirs.end(), std::back_inserter(common));
            if (common.size() > levelkit::kMaxSharedAnswers)
                faults.push_back(fmt::format("{} answers also in {} ({}), more than {}", common.size(), file,
                                             fmt::join(common, " "), levelkit::kMaxSharedAnswers));
        }
        earlier.emplace_back(name, mine);
    }

    // The reminder list reads the last nine lines: each must be a clue line of
    // this level, each a different one; what follows the down list may only
    // repeat across clue lines.
    for (size_t i = tailAt; i + 1 < lines.size(); ++i) {
        if (std::find(lines.begin() + static_cast<long>(acrossAt), lines.begin() + static_cast<long>(downAt) - 1, lines[i]) ==
            lines.begin() + static_cast<long>(downAt) - 1)
            faults.push_back(fmt::format("line {} after the down clues is not a copy of an across clue line", i + 1));
    }
    std::unordered_set<std::string> reminders;
    for (size_t back = 2; back <= kReminderLines + 1; ++back) {
        if (back > lines.size()) {
            faults.push_back("fewer than nine reminder lines");
            break;
        }
        const std::string& line = lines[lines.size() - back];
        if (std::find(clueLines.begin(), clueLines.end(), line) == clueLines.end())
            faults.push_back(fmt::format("line {} is one of the last nine but not a clue line", lines.size() - back + 1));
        else if (!reminders.insert(line).second)
            faults.push_back(fmt::format("line {} repeats a reminder clue", lines.size() - back + 1));
    }

    ++figures.levels;
    figures.symmetric += symmetric;
    figures.density += grid->Density();
    figures.minDensity = std::min(figures.minDensity, grid->Density());
    figures.checked += checked;
    figures.minChecked = std::min(figures.minChecked, checked);
    figures.words += static_cast<double>(slotOrder.size());
    // Without words there is no mean length, and the division below would be by zero. Each level
    // adds its own mean, so a level with many words weighs no more than one with few.
    if (series && !slotOrder.empty()) {
        double length = 0;
        for (const auto* slot : slotOrder) length += slot->length;
        auto& block = figures.lengthByBlock[(series->second - 1) / kStagesPerBlock];
        block.first += length / static_cast<double>(slotOrder.size());
        ++block.second;
    }
    report();
}

// Call it once, after the last CheckFile, since it reads the totals gathered there. With
// wholeSeason false, neither missing nor extra names are reported, which suits a run over part of
// the levels.
void SeasonCheck::Finish(bool wholeSeason) {
    for (const auto& [series, uses] : answerUses_) {
        for (const auto& [answer, count] : uses) {
            if (count > kMaxUsesPerSeries)
                Fault(fmt::format("{0}x{0} series", series), fmt::format("answer \"{}\" used {} times", answer, count));
        }
    }
    if (wholeSeason) {
        // Five sizes of 250 stages make 1250 expected names. The loop after this looks the other
        // way, for names that were checked but do not belong.
        for (int size : {5, 7, 9, 10, 11}) {
            for (int stage = 1; stage <= 250; ++stage) {
                const std::string name = fmt::format("season1_{0}x{0}_{1}", size, stage);
                if (!names_.count(name)) Fault(name, "missing");
            }
        }
        for (const auto& name : names_) {
            const auto series = SeriesAndStage(name);
            if (!series || series->second < 1 || series->second > 250 ||
                (series->first != 5 && series->first != 7 && series->first != 9 && series->first != 10 && series->first != 11))
                Fault(name, "is not a level of the season");
        }
    }
    for (const auto& [series, figures] : figures_) {
        const std::string where = fmt::format("{0}x{0} series", series);
        // A series can have levels but no answers when no level could pair its words with its
        // clues. Skipping it avoids dividing by zero in the shares below.
        if (figures.answers == 0) continue;
        const double glossShare = static_cast<double>(figures.glossClues) / figures.answers;
        if (glossShare > kMaxGlossShare)
            Fault(where, fmt::format("{:.1f} % of the clues are dictionary definitions, above {:.0f} %", glossShare * 100,
                                     kMaxGlossShare * 100));
        // The mean of the level shares, each level weighing the same however many letters it has.
        // The series limit applies to this, so weak levels can be balanced by strong ones.
        const double checked = figures.checked / std::max(1, figures.levels);
        if (checked + 1e-9 < MinCheckedShare(series))
            Fault(where, fmt::format("{:.1f} % of the letters are in an across and a down word, below {:.0f} %", checked * 100,
                                     MinCheckedShare(series) * 100));
        const double unfamiliarShare = static_cast<double>(figures.unfamiliar) / figures.answers;
        if (unfamiliarShare > kMaxUnfamiliarShare)
            Fault(where, fmt::format("{:.1f} % of the answers are outside the familiar list, above {:.0f} %",
                                     unfamiliarShare * 100, kMaxUnfamiliarShare * 100));
    }
}

std::optional<std::string> ShowLevel(const std::string& text, std::string* error) {
    const auto crossword = InGame::Engine::ParseCrosswordFile(text, error);
    if (!crossword) return std::nullopt;
    // GridOf writes through its pointer without testing it, while the caller may pass a null
    // error, so the message goes to a local string first.
    std::string fault;
    const auto grid = GridOf(*crossword, &fault);
    if (!grid) {
        if (error) *error = fault;
        return std::nullopt;
    }
    std::string out = crossword->name + "\n";
    for (int r = 0; r < grid->n; ++r) {
        out += "   ";
        for (int c = 0; c < grid->n; ++c) out += fmt::format(" {}", grid->At(r, c));
        out += "\n";
    }
    const auto slots = levelkit::FindSlots(*grid);
    // Follows the clues, not the slots, so a level whose counts disagree can still be shown: a
    // clue with no slot at its position gets "?" as its answer, and surplus slots are left out.
    auto list = [&](const char* title, const std::vector<levelkit::Slot>& slotList, const std::vector<CrosswordClue>& clues) {
        out += title;
        for (size_t i = 0; i < clues.size(); ++i) {
            const std::string answer = i < slotList.size() ? levelkit::SlotText(*grid, slotList[i]) : "?";
            out += fmt::format("  {:>2}. {:<11} {}\n", clues[i].number, answer, clues[i].clue);
        }
    };
    list("Across\n", slots.across, crossword->acrossClues);
    list("Down\n", slots.down, crossword->downClues);
    return out;
}

} // namespace levelcheck
