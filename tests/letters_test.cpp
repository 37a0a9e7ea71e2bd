// Tests of the command forms of the letters beyond ASCII: UTF-8 words into command form, as the
// word list build writes them, and words in command form back to UTF-8, as the dictionary of
// option -d reads them.
#include "letters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Letters, Utf8WordsGetTheCommandFormOfEveryLetter) {
    struct Case {
        const char* utf8;
        const char* form;  // null: the word cannot be converted
    };
    const Case cases[] = {
        {"Märchen", R"(M\"a@rchen)"},
        {"Ärger", R"(\"A@rger)"},
        {"Straße", R"(Stra\ss@e)"},
        {"café", R"(caf\'e@)"},
        {"naïve", R"(na\"i@ve)"},
        {"encyclopædia", R"(encyclop\ae@dia)"},
        {"façade", R"(fa\c@cade)"},
        {"Dvořák", R"(Dvo\v@r\'a@k)"},
        {"Łódź", R"(\L@\'o@d\'z@)"},
        {"Erdős", R"(Erd\H@os)"},
        {"doesn't", "doesn't"},
        {"αβγ", nullptr},  // no command form
        {"a\xc2\xa0"
         "b",
         nullptr},                  // a no-break space is no letter
        {"a b", nullptr},           // nor is a blank
        {"M\xe4rchen", nullptr},    // ISO-8859-1, not UTF-8
        {"\xc3\x28", nullptr},      // a lead byte without its continuation
        {"\xc0\xaf", nullptr},      // an overlong form of '/'
        {"\xed\xa0\x80", nullptr},  // a surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string out;
        const bool converted = spelvane::letters_from_utf8(c.utf8, out);
        EXPECT_EQ(c.form != nullptr, converted);
        if (c.form != nullptr) {
            EXPECT_EQ(c.form, out);
        }
    }
}

TEST(Letters, WordsInCommandFormGoBackToUtf8) {
    struct Case {
        const char* word;
        const char* utf8;  // null: the word holds a command form that is no letter
    };
    const Case cases[] = {
        {R"(M\"a@rchen)", "Märchen"},   {R"(\"A@rger)", "Ärger"},   {R"(Stra\ss@e)", "Straße"},
        {R"(fa\c@cade)", "façade"},     {R"(na\"i@ve)", "naïve"},   {R"(\AE@gypten)", "Ægypten"},
        {"M\xc3\xa4rchen", "Märchen"},  // UTF-8 bytes stay as they are
        {"M\xe4rchen", "Märchen"},      // a byte that is no UTF-8 is read as ISO-8859-1
        {"doesn't", "doesn't"},         {R"(\item@Text)", nullptr}, {R"(AT\&T)", nullptr},
        {R"(Hyphen\-@ation)", nullptr}, {"Ende\\", nullptr},  {R"(\"a@\"o@\"u@\ss@)", "äöüß"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        std::string out;
        const bool converted = spelvane::letters_to_utf8(c.word, out);
        EXPECT_EQ(c.utf8 != nullptr, converted);
        if (c.utf8 != nullptr) {
            EXPECT_EQ(c.utf8, out);
        }
    }
}

TEST(Letters, LowerCasingTouchesOnlyAToZ) {
    std::string word = R"(\"A@RGER\AE@\H@O)";
    spelvane::letters_lowercase(word);
    EXPECT_EQ(R"(\"a@rger\ae@\h@o)", word);
}

TEST(Letters, EveryCharacterFromU0080ToU017FHasAForm) {
    for (char32_t code = 0x80; code < 0x180; ++code) {
        SCOPED_TRACE(static_cast<unsigned>(code));
        const spelvane::LetterForm* form = spelvane::letters_form(code);
        ASSERT_NE(nullptr, form);
        EXPECT_EQ(code, form->code);
        // Every text is a command form that the scanner can produce: escape first, "@" in it.
        if (form->text == nullptr) continue;
        EXPECT_EQ('\\', form->text[0]);
        EXPECT_NE(nullptr, std::strchr(form->text, '@'));
        // A letter's form reads back as that letter and no other.
        if (form->kind != spelvane::LetterKind::letter) continue;
        std::string utf8;
        std::string expected;
        spelvane::letters_append_utf8(expected, code);
        EXPECT_TRUE(spelvane::letters_to_utf8(form->text, utf8));
        EXPECT_EQ(expected, utf8);
    }
    EXPECT_EQ(nullptr, spelvane::letters_form(0x7F));
    EXPECT_EQ(nullptr, spelvane::letters_form(0x180));
}

TEST(Letters, TheDecoderTakesEachValidSequenceWholeAndRefusesOverlongOnes) {
    struct Case {
        std::string bytes;
        std::size_t length;  // 0: no valid sequence at the start
        char32_t code;
    };
    const Case cases[] = {
        {"a", 1, U'a'},
        {"\xc3\xa4x", 2, 0xE4},             // ä, then the next character
        {"\xc1\xbf", 0, 0},                 // U+007F in two bytes
        {"\xe0\x9f\xbf", 0, 0},             // U+07FF in three bytes
        {"\xe0\x80\x80", 0, 0},             // U+0000 in three bytes
        {"\xe0\xa0\x80", 3, 0x800},         // the smallest code of three bytes
        {"\xe2\x82\xac", 3, 0x20AC},        // €
        {"\xef\xbf\xbf", 3, 0xFFFF},        // the largest code of three bytes
        {"\xed\x9f\xbf", 3, 0xD7FF},        // just below the surrogates
        {"\xed\xa0\x80", 0, 0},             // a surrogate
        {"\xf0\x8f\xbf\xbf", 0, 0},         // U+FFFF in four bytes
        {"\xf0\x90\x80\x80", 4, 0x10000},   // the smallest code of four bytes
        {"\xf0\x9f\x98\x80", 4, 0x1F600},   // 😀
        {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF},  // the largest code
        {"\xf4\x90\x80\x80", 0, 0},         // beyond the largest code
        {"\xf0\x9f\x98", 0, 0},             // cut short
        {"\xf0\x9f\x98\x41", 0, 0},         // a byte that does not continue it
        {"\x80", 0, 0},                     // a continuation byte alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        char32_t code = 0;
        EXPECT_EQ(c.length, spelvane::letters_decode_utf8(c.bytes, code));
        if (c.length != 0) {
            EXPECT_EQ(static_cast<std::uint32_t>(c.code), static_cast<std::uint32_t>(code));
        }
    }
}

TEST(Letters, SameFoldedTakesOnlyAToZAsSmallLetters) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Root", "root", true},   // A to Z as a to z
        {"!TEX", "!tex", true},   // other bytes as they are
        {"anD", "AND", true},     // either side folded
        {"[", "{", false},        // 32 apart, but no letters
        {"\xc4", "\xe4", false},  // Latin-1 capital and small: not folded
        {"ab", "abc", false},     // lengths differ
        {"", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        EXPECT_EQ(spelvane::letters_same_folded(c.a, c.b), c.same);
    }
}

}  // namespace
