// Tests of the suggestions: the ranking of the candidates by distance and by the counts of the
// lists, the words that give none, the index's failures of memory, the spelling of a
// suggestion in the text's case and notation, and the notation that a text is read to use.
#include "suggest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "heap.h"
#include "library.h"
#include "test_util.h"

namespace {

// Word lists are entered into a Library, suggest_create turns one or more sources into an index,
// and suggest_words asks that index for a ranked list. The library is deleted soon after the index
// is built in the ranking tests, so those queries also show that the index stands without its
// sources. The remaining tests cover the steps around the index: reading a dictionary file into a
// library, and writing a suggestion back in the text's case and notation. Accented and special
// letters are held in command form, as in m\"a@rchen, where "@" closes the letter.
struct Entry {
    const char* word;
    std::int32_t count;
};

// The suggestions for `word` from one list of the entries.
std::vector<std::string> suggestions(const std::vector<Entry>& entries, const char* word) {
    spelvane::Library* lib = spelvane::library_create(30000);
    for (const Entry& e : entries) spelvane::library_enter_entry(lib, e.word, e.count);
    // A source pairs a library with a word array and the array's length; here the library alone
    // supplies words, so the array is null and its length 0.
    const spelvane::SuggestSource source{lib, nullptr, 0};
    spelvane::Suggester* s =
        spelvane::suggest_create(&source, 1, spelvane::suggest_default_weights());
    // Deleting the library before the null check frees it on the early return too, and the query
    // below then runs without it.
    spelvane::library_delete(lib);
    std::vector<std::string> out;
    // The marker is a word that no case expects. An empty result would let a failed index pass the
    // cases that expect no suggestions.
    if (s == nullptr) return {"(no index)"};
    spelvane::SuggestList list{};
    spelvane::suggest_words(s, word, &list);
    // The words are copied into strings before the index is destroyed, so the result does not
    // depend on how long the index keeps its memory.
    for (std::size_t i = 0; i < list.count; ++i) out.emplace_back(list.words[i]);
    spelvane::suggest_destroy(s);
    return out;
}

// Distance and count are weighed against each other. For "teh" with equal counts the order is the,
// ten, tea; a count of 2 lifts tea over ten but not over the, while a count of 1000 lifts ten over
// the as well.
TEST(Suggest, TheNearestWordsComeFirstAndTheAuthorsCountsMoveThemUp) {
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        const char* word;
        std::vector<std::string> expected;
    };
    // The comparison covers order and length, so a word missing from the expected list must be
    // missing from the answer, as accumulate is for "acommodate".
    const Case cases[] = {
        {"a swap is nearer than a wrong letter",
         {{"tea", 1}, {"ten", 1}, {"the", 1}},
         "teh",
         {"the", "ten", "tea"}},
        {"a word the author writes often comes first",
         {{"tea", 1}, {"ten", 1000}, {"the", 1}},
         "teh",
         {"ten", "the", "tea"}},
        {"a word used twice passes an equally near one, not a nearer one",
         {{"tea", 2}, {"ten", 1}, {"the", 1}},
         "teh",
         {"the", "tea", "ten"}},
        {"a letter left out",
         {{"accommodate", 1}, {"accumulate", 1}},
         "acommodate",
         {"accommodate"}},  // accumulate is too far
        {"a doubled letter",
         {{"tomorrow", 1}, {"tomorrows", 1}},
         "tommorow",
         {"tomorrow", "tomorrows"}},
        {"an accent that the typo lacks",
         {{R"(m\"a@rchen)", 1}, {"marchen", 5}, {"mahnen", 1}},
         "marchn",
         {"marchen", R"(m\"a@rchen)"}},
        {"a word in command form",
         {{R"(m\"a@rchen)", 1}, {"mauern", 1}},
         R"(M\"a@rchn)",
         {R"(m\"a@rchen)", "mauern"}},
        {"the case of the word as written counts not", {{"house", 1}}, "HOUSSE", {"house"}},
        {"no word is near", {{"house", 1}, {"mouse", 1}}, "xylophon", {}},
        {"the empty word", {{"a", 1}, {"i", 1}}, "", {}},
        {"a word beyond the longest", {{"a", 1}}, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", {}},
        {"an empty list", {}, "teh", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, suggestions(c.entries, c.word));
    }
}

TEST(Suggest, SourcesAddTheirCountsAndWordArraysCountOne) {
    spelvane::Library* own = spelvane::library_create(30000);
    spelvane::library_enter_entry(own, "ten", 1);
    const char* const shipped[] = {"tea", "ten", "the", "an overlong word is left out"};
    const char* const more[] = {"ten", "ten", "ten"};
    // The lengths 4 and 3 must match the arrays, since a bare pointer does not carry them. The
    // second source has no library at all.
    const spelvane::SuggestSource sources[] = {{own, shipped, 4}, {nullptr, more, 3}};
    spelvane::Suggester* s =
        spelvane::suggest_create(sources, 2, spelvane::suggest_default_weights());
    spelvane::library_delete(own);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(4u, spelvane::suggest_word_count(s));
    spelvane::SuggestList list{};
    spelvane::suggest_words(s, "teh", &list);
    ASSERT_EQ(3u, list.count);
    // ten has 1 + 1 + 3: enough to pass the nearer the.
    EXPECT_STREQ("ten", list.words[0]);
    // The third place is not compared; the count above just requires that it is filled.
    EXPECT_STREQ("the", list.words[1]);
    spelvane::suggest_destroy(s);
}

TEST(Suggest, AWordAskedAgainGetsTheSameAnswerAlsoAfterManyOthers) {
    spelvane::Library* lib = spelvane::library_create(30000);
    for (const char* w : {"the", "ten", "tea", "then", "thee"})
        spelvane::library_enter_entry(lib, w, 1);
    const spelvane::SuggestSource source{lib, nullptr, 0};
    spelvane::Suggester* s =
        spelvane::suggest_create(&source, 1, spelvane::suggest_default_weights());
    spelvane::library_delete(lib);
    ASSERT_NE(nullptr, s);
    // The answer is copied out as strings, up to list.count, so that later queries cannot change
    // an answer kept for comparison.
    const auto asked = [s](const std::string& word) {
        spelvane::SuggestList list{};
        spelvane::suggest_words(s, word.c_str(), &list);
        return std::vector<std::string>(list.words.begin(), list.words.begin() + list.count);
    };
    const std::vector<std::string> first = asked("teh");
    const std::vector<std::string> other = asked("thn");
    // This asks 26 * 26 = 676 words, taa to tzz, with teh and thn among them. An answer remembered
    // from before must survive them or be worked out again the same.
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b) asked(std::string("t") + a + b);
    EXPECT_EQ(first, asked("teh"));
    EXPECT_EQ(first, asked("TEH"));  // the same word to the index
    EXPECT_EQ(other, asked("thn"));
    // Without this, an index that gives one answer to every word would pass the comparisons above.
    EXPECT_NE(first, other);
    spelvane::suggest_destroy(s);
}

TEST(Suggest, TheStemsOfAHunspellDictionaryAreCandidatesInTheCheckersForm) {
    struct Case {
        const char* encoding;
        std::string dic;
        std::vector<std::string> words;  // in byte order
    };
    // The flags after "/" are dropped, but "\/" is a slash within the word: and\/or/X gives
    // and/or. Words are lowercased, the line that starts with a tab is skipped, and the Greek word
    // gives no entry.
    const Case cases[] = {
        {"UTF-8",
         "4\nMärchen/S\nStraße\n\tcomment\nand\\/or/X\nαβγ\n",
         {"and/or", R"(m\"a@rchen)", R"(stra\ss@e)"}},
        {"ISO8859-1", "2\nM\xe4rchen/S\nCaf\xe9\n", {R"(caf\'e@)", R"(m\"a@rchen)"}},
        {"KOI8-R", "1\nword\n", {}},  // an encoding that is not read gives no words
        {"UTF-8", "", {}},
    };
    test_util::Folder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding + (" " + c.dic));
        const std::string path = folder / "x.dic";
        test_util::write_file(path, c.dic);
        spelvane::Library* lib = spelvane::library_create(30000);
        // The result is 1 even for the unread encoding and the empty file, which add no words; the
        // missing file below gives 0.
        EXPECT_EQ(1, spelvane::suggest_read_dictionary(path.c_str(), c.encoding, lib));
        std::vector<std::string> words;
        for (const char* w : {"and/or", R"(m\"a@rchen)", R"(stra\ss@e)", R"(caf\'e@)", "word"})
            if (spelvane::library_find_entry(lib, w) != 0) words.emplace_back(w);
        // The probes above are not in byte order: the ISO8859-1 case finds m\"a@rchen before
        // caf\'e@, and the expected list has them the other way round.
        std::sort(words.begin(), words.end());
        EXPECT_EQ(c.words, words);
        // The probes find just the words they name. The node count also catches a stray entry,
        // such as one made from the comment line.
        EXPECT_EQ(static_cast<std::int32_t>(c.words.size()), lib->node_count);
        spelvane::library_delete(lib);
    }
    spelvane::Library* lib = spelvane::library_create(30000);
    EXPECT_EQ(0, spelvane::suggest_read_dictionary((folder / "missing.dic").c_str(), "UTF-8", lib));
    spelvane::library_delete(lib);
}

TEST(Suggest, AnIndexThatRunsOutOfMemoryIsNoneAndLeaksNothing) {
    spelvane::Library* lib = spelvane::library_create(30000);
    for (const char* w : {"the", "ten", "tea", R"(m\"a@rchen)"})
        spelvane::library_enter_entry(lib, w, 1);
    const spelvane::SuggestSource sources[] = {{lib, nullptr, 0}, {lib, nullptr, 0}};
    // With two sources the failure can also strike while the second one is being added. Both are
    // the same library, so the counts grow evenly and "the" stays first.
    for (std::size_t count = 1; count <= 2; ++count) {
        // Fails the nth allocation for n = 1, 2, 3 and so on. If building took 12 allocations, n =
        // 1 to 12 would give no index and n = 13 would finish with the failure still pending,
        // which ends the loop.
        for (int n = 1;; ++n) {
            SCOPED_TRACE(n);
            spelvane::heap_fail_allocation(n);
            spelvane::Suggester* s =
                spelvane::suggest_create(sources, count, spelvane::suggest_default_weights());
            // Whether the failure struck must be read before the next call resets it; that call
            // also keeps a pending failure from hitting the query below.
            const bool fired = spelvane::heap_failure_pending() == 0;
            spelvane::heap_fail_allocation(0);
            if (s != nullptr) {
                spelvane::SuggestList list{};
                spelvane::suggest_words(s, "teh", &list);
                ASSERT_EQ(3u, list.count);
                EXPECT_STREQ("the", list.words[0]);
                spelvane::suggest_destroy(s);
            }
            if (!fired) break;
            EXPECT_EQ(nullptr, s);
        }
    }
    spelvane::library_delete(lib);
}

TEST(Suggest, ASuggestionIsWrittenInTheCaseAndNotationOfTheText) {
    using N = spelvane::SuggestNotation;
    struct Case {
        const char* suggestion;
        const char* as_written;
        N notation;
        const char* expected;
    };
    // The word as written supplies the case alone: a leading capital, all capitals, or neither, as
    // with tEH. In command notation \ss@ becomes {\ss}, whose braces keep the next letter out of
    // the command name. Babel has no shorthand for the c with cedilla here, so that letter keeps
    // its command form.
    const Case cases[] = {
        {R"(m\"a@rchen)", "Marchen", N::command, R"(M\"archen)"},
        {R"(m\"a@rchen)", "Marchen", N::utf8, "Märchen"},
        {R"(m\"a@rchen)", "Marchen", N::babel, R"(M"archen)"},
        {R"(m\"a@rchen)", "MARCHEN", N::utf8, "MÄRCHEN"},
        {R"(m\"a@rchen)", "marchen", N::command, R"(m\"archen)"},
        {R"(m\"a@rchen)", R"(M\"a@rchn)", N::utf8, "Märchen"},  // as the scanner hands it out
        {R"(\"a@rger)", "Arger", N::command, R"(\"Arger)"},
        {R"(\"a@rger)", "Arger", N::babel, R"("Arger)"},
        {R"(\"a@rger)", "ARGER", N::utf8, "ÄRGER"},
        {R"(stra\ss@e)", "Strase", N::command, R"(Stra{\ss}e)"},
        {R"(stra\ss@e)", "Strase", N::babel, R"(Stra"se)"},
        {R"(stra\ss@e)", "STRASE", N::utf8, "STRAßE"},  // ß has no capital of its own here
        {R"(gar\c@con)", "Garcon", N::command, R"(Gar\c{c}on)"},
        {R"(gar\c@con)", "Garcon", N::babel, R"(Gar\c{c}on)"},
        {R"(gar\c@con)", "GARCON", N::utf8, "GARÇON"},
        {R"(erd\h@os)", "Erdos", N::utf8, "Erdős"},
        {R"(caf\'e@)", "CAFE", N::command, R"(CAF\'E)"},
        {R"(encyclop\ae@dia)", "Encyclopedia", N::command, R"(Encyclop{\ae}dia)"},
        {"the", "teh", N::utf8, "the"},
        {"the", "Teh", N::utf8, "The"},
        {"the", "tEH", N::utf8, "the"},  // no pattern to keep
        {"i", "I", N::utf8, "I"},
        {"doesn't", "DOESNT", N::utf8, "DOESN'T"},
        {R"(x\item@y)", "Xy", N::utf8, R"(X\item@y)"},  // a command that is no letter
        {"", "Word", N::utf8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suggestion + std::string(" ") + c.as_written);
        // The old text shows that suggest_spell replaces the string instead of appending, even for
        // an empty suggestion.
        std::string out = "left over";
        EXPECT_EQ(1, spelvane::suggest_spell(c.suggestion, spelvane::suggest_case_of(c.as_written),
                                             c.notation, out));
        EXPECT_EQ(c.expected, out);
    }
}

TEST(Suggest, TheNotationOfATextIsTheOneMostOfItsLettersUse) {
    using N = spelvane::SuggestNotation;
    struct Case {
        const char* text;
        N expected;
    };
    // Where notations mix, the larger number wins: one babel letter against two commands gives
    // command, and against two UTF-8 letters gives utf8. Text with no sign of either, including a
    // lone ISO-8859-1 byte, falls back to command. In the literals that are not raw, \" is just a
    // quote, so M\"archen there is the babel form.
    const Case cases[] = {
        {"plain English text", N::command},
        {R"(Ein M\"archen von der Stra\ss e)", N::command},
        {"Ein Märchen von der Straße", N::utf8},
        {R"(Ein M"archen von der Stra"se, \glqq zitiert\grqq)", N::babel},
        {R"(``quoted'' and "a" word)", N::babel},  // a quote before a is read as babel's
        {R"(M"archen, \"Arger, \"Ol)", N::command},
        {"M\"archen, Ärger, Öl", N::utf8},
        {"\xc4rger in ISO-8859-1", N::command},
        {"", N::command},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, spelvane::suggest_notation_of(c.text));
    }
}

}  // namespace
