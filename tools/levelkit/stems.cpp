/*
 * Cuts English endings by rule to tell whether two words are related. Stem reduces a word to one
 * root for comparing, which need not be a word itself; BaseCandidates instead lists several
 * guesses, to be looked up in word lists. SharesStem builds on Stem, and HidesInCompound on the
 * guesses that a word list confirms. The rules compare lower-case letters, so words have to be
 * lower-cased before they come here.
 */
#include "levelkit/stems.h"

#include <algorithm>
#include <array>

namespace levelkit {
namespace {

// The fewest letters a cut may leave, so that short words are not worn down to something that
// matches by chance.
constexpr size_t kMinStem = 3;

bool EndsWith(std::string_view word, std::string_view end) {
    return word.size() >= end.size() && word.substr(word.size() - end.size()) == end;
}

bool IsVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// "runn" -> "run", "bigg" -> "big"; "fall" and "buzz" keep theirs.
std::string Undoubled(std::string stem) {
    const size_t n = stem.size();
    // The length test comes first and guards the two index reads. It also keeps three-letter stems
    // whole: "adding" leaves "add", not "ad".
    if (n > kMinStem && stem[n - 1] == stem[n - 2] && !IsVowel(stem[n - 1]) && stem[n - 1] != 'l' && stem[n - 1] != 's' &&
        stem[n - 1] != 'z')
        stem.pop_back();
    return stem;
}

std::string WithoutInflection(std::string_view word) {
    std::string w(word);
    // Changes w and returns true only when the ending is there and enough letters remain, so the
    // calls can be chained with || and the first fit wins. "ties" would become "ty", which is too
    // short, so it is refused here and the plain "s" rule makes it "tie".
    auto cut = [&](std::string_view end, std::string_view add = {}) {
        if (!EndsWith(w, end) || w.size() - end.size() + add.size() < kMinStem) return false;
        w = w.substr(0, w.size() - end.size()) + std::string(add);
        return true;
    };
    // These go before the plain "s" rule, which would turn "boxes" into "boxe" instead of "box".
    if (cut("ies", "y") || cut("sses", "ss") || cut("ches", "ch") || cut("shes", "sh") || cut("xes", "x")) return w;
    // Words such as "glass", "bus" and "basis" end in s without being plurals.
    if (EndsWith(w, "s") && !EndsWith(w, "ss") && !EndsWith(w, "us") && !EndsWith(w, "is") && cut("s")) return w;
    if (cut("ied", "y")) return w;
    // The length limit keeps words like "bring" whole, where "ing" belongs to the word; "running"
    // goes on to "runn" and then "run".
    if (EndsWith(w, "ing") && w.size() > 5 && cut("ing")) return Undoubled(w);
    if (EndsWith(w, "ed") && w.size() > 4 && cut("ed")) return Undoubled(w);
    if (cut("iest", "y") || cut("ier", "y")) return w;
    if (EndsWith(w, "est") && w.size() > 5 && cut("est")) return Undoubled(w);
    if (EndsWith(w, "er") && w.size() > 4 && cut("er")) return Undoubled(w);
    return w;
}

// Longest first, so "ation" goes before "ion".
constexpr std::array kSuffixes = {"ically", "ations", "nesses", "ation", "ments", "fully", "ingly", "ness", "ment", "less",
                                  "able",   "ible",   "ably",   "ibly",  "ical",  "ance",  "ence",  "ship", "hood", "tion",
                                  "sion",   "ally",   "ful",    "ity",   "ive",   "ous",   "ize",   "ise",  "ism",  "ist",
                                  "ant",    "ent",    "ate",    "ary",   "ery",   "ion",   "ly",    "al",   "ic",   "y",
                                  "e"};

// Word-like affixes: a split that leaves one of these is word-building, not
// two words put together.
constexpr std::array kAffixWords = {"age", "ant", "ate", "con", "dis", "ent", "ery", "ess", "ion", "ism", "ist",
                                    "ity", "ive", "ous", "per", "pre", "pro", "sub", "ure"};

bool IsAffixWord(std::string_view part) {
    return std::find(kAffixWords.begin(), kAffixWords.end(), part) != kAffixWords.end();
}

constexpr size_t kMinPart = 3;

// The forms a compound is judged in: the word's own bases when it is an
// inflection of a listed word ("handled" is "handle", never "hand" + "led"),
// else the word itself.
// Of two listed bases where one begins the other, the longer is meant:
// "cared" is "care", not "car".
std::vector<std::string> ListedBases(std::string_view word, const std::unordered_set<std::string>& words,
                                     const BaseForms* baseForms) {
    std::vector<std::string> bases;
    const bool doubleS = EndsWith(word, "ss");  // "mess" is no plural of "mes"
    for (auto& candidate : BaseCandidates(word, baseForms)) {
        // The word itself is always among the candidates and is left out, so an empty result means
        // that no listed base was found. For "handled", "handle" stays if it is listed, while the
        // guess "handl" falls out.
        if (candidate != word && candidate.size() >= kMinPart && words.count(candidate) &&
            !(doubleS && candidate.size() + 1 == word.size()))
            bases.push_back(std::move(candidate));
    }
    std::erase_if(bases, [&](const std::string& base) {
        return std::any_of(bases.begin(), bases.end(), [&](const std::string& other) {
            return other.size() > base.size() && other.compare(0, base.size(), base) == 0;
        });
    });
    return bases;
}

std::vector<std::string> ListedForms(std::string_view word, const std::unordered_set<std::string>& words,
                                     const BaseForms* baseForms) {
    auto bases = ListedBases(word, words, baseForms);
    // Falls back to the word itself, so callers always have at least one form to test.
    if (bases.empty()) bases.emplace_back(word);
    return bases;
}

} // namespace

// Drops one inflection and then at most one suffix. "kindness" and "kindly" both give "kind";
// "care" loses its e and "cared" its "ed", so both give "car".
std::string Stem(std::string_view word) {
    std::string w = WithoutInflection(word);
    for (std::string_view suffix : kSuffixes) {
        // When a long suffix leaves too little, shorter ones still get their turn: "nation" cannot
        // lose "ation" or "tion", but loses "ion" and becomes "nat".
        if (EndsWith(w, suffix) && w.size() - suffix.size() >= kMinStem) {
            w.resize(w.size() - suffix.size());
            break;
        }
    }
    return w;
}

// Guesses freely, because callers only look the results up in lists and a wrong guess normally
// finds nothing. "running" gives "running", "runn", "runne" and, once undoubled, "run". The word
// itself always comes first.
std::vector<std::string> BaseCandidates(std::string_view word, const BaseForms* baseForms) {
    std::vector<std::string> out{std::string(word)};
    auto add = [&](std::string candidate) {
        if (candidate.size() >= 2 && std::find(out.begin(), out.end(), candidate) == out.end()) out.push_back(std::move(candidate));
    };
    const std::string w(word);
    auto strip = [&](std::string_view end, std::string_view with = {}) {
        // Each rule cuts the original word, not an earlier result, so endings do not pile up.
        if (EndsWith(w, end) && w.size() > end.size()) add(w.substr(0, w.size() - end.size()) + std::string(with));
    };
    strip("s");
    if (EndsWith(w, "ses") || EndsWith(w, "xes") || EndsWith(w, "zes") || EndsWith(w, "ches") || EndsWith(w, "shes")) strip("es");
    strip("ies", "y");
    strip("d");
    strip("ed");
    strip("ied", "y");
    strip("ing");
    strip("ing", "e");
    strip("er");
    strip("ers");
    strip("r");
    strip("rs");
    strip("ly");
    // The count is taken before the loop, since add() makes the list grow; index 0 is skipped so
    // the word itself is not undoubled.
    const size_t plain = out.size();
    for (size_t i = 1; i < plain; ++i) add(Undoubled(out[i]));
    if (baseForms) {
        if (auto found = baseForms->find(w); found != baseForms->end()) {
            for (const auto& base : found->second) add(base);
        }
    }
    return out;
}

bool SharesStem(std::string_view answer, std::string_view word, const BaseForms* baseForms) {
    // Clue words of one or two letters, such as "a" or "to", are never held against an answer.
    if (word.size() < kMinStem) return false;
    auto related = [](std::string_view a, std::string_view w) {
        if (a == w) return true;
        const std::string sa = Stem(a), sw = Stem(w);
        if (sa == sw) return true;
        // A compound holding the other word's stem: kilogram / grams, impregnate
        // / pregnant. A short stem counts only at an end (over / governs).
        auto holds = [](std::string_view whole, std::string_view stem) {
            // Stems under four letters would turn up in too many unrelated words, so "sun" in
            // "sunflower" is left to HidesInCompound.
            if (stem.size() < 4 || stem.size() >= whole.size()) return false;
            if (whole.substr(0, stem.size()) == stem || whole.substr(whole.size() - stem.size()) == stem) return true;
            return stem.size() >= 5 && whole.find(stem) != std::string_view::npos;
        };
        // Each stem is sought in the other word as written: "pregnant" has the stem "pregn", whose
        // five letters may stand anywhere, so it is found in "impregnate".
        if (holds(w, sa) || holds(a, sw)) return true;
        size_t prefix = 0;
        while (prefix < a.size() && prefix < w.size() && a[prefix] == w[prefix]) ++prefix;
        // Catches pairs whose stems differ but which start alike; the example shares the seven
        // letters "democra".
        return prefix >= 5;  // democracy / democratic
    };
    if (related(answer, word)) return true;
    if (baseForms) {
        // Irregular forms: mice / mouse, ran / run.
        for (std::string_view form : {answer, word}) {
            // The table may know either side, so both are looked up and their bases compared with
            // the opposite word. Going through related() lets "ran" also meet "running" when "run"
            // is listed as its base.
            auto found = baseForms->find(std::string(form));
            if (found == baseForms->end()) continue;
            const std::string_view other = form == answer ? word : answer;
            for (const auto& base : found->second) {
                if (related(base, other)) return true;
            }
        }
    }
    return false;
}

bool HidesInCompound(std::string_view answer, std::string_view word, const std::unordered_set<std::string>& words,
                     const BaseForms* baseForms) {
    // The answer itself is added even when the word list lacks it; only the other half of the
    // compound has to be listed.
    std::vector<std::string> parts = ListedBases(answer, words, baseForms);
    parts.emplace_back(answer);
    auto isWord = [&](std::string_view rest) {
        // The rest must be a listed word and no affix: "manage" does not give away "man", because
        // "age" counts as word-building.
        return rest.size() >= kMinPart && !IsAffixWord(rest) && words.count(std::string(rest)) != 0;
    };
    for (const auto& form : ListedForms(word, words, baseForms)) {
        const std::string_view whole = form;
        for (const auto& part : parts) {
            // A part must be shorter than the whole, which leaves something for the other half and
            // keeps the unsigned subtraction below from wrapping.
            if (part.size() < kMinPart || part.size() >= whole.size() || IsAffixWord(part)) continue;
            // Tries the part at the front and then at the back: "sun" in "sunflower" needs
            // "flower" in the list, "man" in "snowman" needs "snow".
            if (whole.substr(0, part.size()) == part && isWord(whole.substr(part.size()))) return true;
            if (whole.substr(whole.size() - part.size()) == part && isWord(whole.substr(0, whole.size() - part.size())))
                return true;
        }
    }
    return false;
}

} // namespace levelkit
