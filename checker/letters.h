// The characters beyond ASCII in the checker's own command form, the one form that the shipped
// word lists and info files give them: an accented letter is escape, accent, letter and "@"
// (ä is \"a@), a special letter its command (ß is \ss@), a letter with a named accent the
// command and the letter (ç is \c@c); symbols name a command that ends a word.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace spelvane {

enum class LetterKind {
    letter,     // the text is the letter's command form
    delimiter,  // a symbol or a space: the text names a command that ends the word
    hyphen,     // a soft hyphen: the text names the skipped command \-
};

struct LetterForm {
    char32_t code;  // U+0080 to U+017F
    LetterKind kind;
    const char* text;  // null for a letter that has no command form (such as ĸ)
};

// The form of a character from U+0080 to U+017F; null for any other character.
const LetterForm* letters_form(char32_t code);

// Decodes one UTF-8 sequence at the start of the bytes: its length, or 0 when the bytes do
// not begin with a valid sequence (overlong forms and surrogates are invalid).
std::size_t letters_decode_utf8(std::string_view bytes, char32_t& code);
void letters_append_utf8(std::string& out, char32_t code);

// A UTF-8 word in command form, each letter with its case; false when the word is not valid
// UTF-8 or holds a character that has no letter form.
bool letters_from_utf8(std::string_view word, std::string& out);

// A word as the scanner hands it out (before lower-casing) back to UTF-8: the command forms of
// the letters become their characters, bytes from 0x80 on are read as UTF-8 where they form a
// valid sequence and as ISO-8859-1 where not. False when the word holds a command form or an
// escape pair that is no letter.
bool letters_to_utf8(std::string_view word, std::string& out);

// Lower-cases A to Z, byte by byte, as the checker's lowercase does with the shipped info files.
void letters_lowercase(std::string& word);

// Whether the two are the same bytes with A to Z taken as a to z, as letters_lowercase folds.
bool letters_same_folded(std::string_view a, std::string_view b);

}  // namespace spelvane
