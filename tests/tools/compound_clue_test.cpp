// A clue word that is a compound holding the answer gives the answer away;
// a word that only splits into two words at an affix or an inflection does not.
#include <gtest/gtest.h>

#include "levelkit/clue_rules.h"
#include "levelkit/stems.h"

namespace {

// A small word list standing in for the spelling lists.
const std::unordered_set<std::string>& Words() {
    static const std::unordered_set<std::string> words{
        "suit", "case", "neck", "tie", "cap", "able", "baby", "sat", "car", "toon", "key", "board", "pig", "let",
        "wed", "lock", "check", "mate", "hand", "handle", "led", "mess", "mes", "sage", "age", "message", "pass",
        "ion", "passion", "pro", "portion", "care", "ton", "carton", "inform", "informal", "ally", "infer", "ring",
        "flight", "less", "fire", "work", "works", "piglet", "cartoon"};
    return words;
}

struct Case {
    const char* answer;
    const char* word;
    bool hides;
};

TEST(CompoundClue, SeesTheAnswerBesideAnotherWordButNotAtAnAffix) {
    const Case cases[] = {
        {"suit", "suitcase", true},     {"tie", "necktie", true},        {"able", "capable", true},
        {"sat", "babysat", true},       {"car", "cartoon", true},        {"keys", "keyboard", true},  // plural answer
        {"pigs", "piglets", true},      {"weds", "wedlock", true},       {"mate", "checkmate", true},
        {"works", "fireworks", true},   {"less", "flightless", true},    {"car", "cartoons", true},  // plural clue word
        {"hand", "handled", false},     // "handle" + d, no "hand" + "led"
        {"mess", "message", false},     // "age" is a suffix, and "mess" no plural of "mes"
        {"pass", "passion", false},     {"pro", "proportion", false},    {"cared", "cartons", false},  // "care", not "car"
        {"ally", "informally", false},  {"ring", "inferring", false},    {"tie", "tie", false},
        {"tie", "ties", false},         // an inflection is the stem rule's, not a compound
        {"suit", "suits", false},       {"sat", "satin", false},         // "in" is too short a word
    };
    for (const auto& c : cases) {
        EXPECT_EQ(levelkit::HidesInCompound(c.answer, c.word, Words()), c.hides) << c.answer << " in " << c.word;
    }
}

TEST(CompoundClue, IsAClueFaultOnlyWithAWordList) {
    levelkit::Blocklist blocklist;
    const levelkit::ClueRules plain{blocklist};
    const levelkit::ClueRules withWords{blocklist, nullptr, nullptr, &Words()};
    EXPECT_FALSE(levelkit::ClueFault("Babysat, say", "sat", plain));
    const auto fault = levelkit::ClueFault("Babysat, say", "sat", withWords);
    ASSERT_TRUE(fault);
    EXPECT_EQ(*fault, "gives the answer away in the compound \"babysat\"");
    EXPECT_FALSE(levelkit::ClueFault("Took a seat", "sat", withWords));
}

} // namespace
