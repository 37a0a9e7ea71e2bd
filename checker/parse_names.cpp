// The names in the text and in the command lists, shared by the core modes and the LaTeX
// layer: a control word's or an environment's name read from the text, the record of a name
// that the info file gave arguments or a passage, and what the command lists make of an
// expansion text and of the pair it stands for.
#include <cstring>

#include "parse_internal.h"

namespace spelvane {

namespace {

// 1 when the list holds the inner name of the expansion text: the text without its first and
// last characters, empty for a text shorter than three.
int holds_inner_name(const Library* list, char* text) {
    const std::size_t length = std::strlen(text);
    if (length < 3) return library_find_entry(list, "");
    // Looked up in place, so that a name of any length needs no buffer.
    const char last = text[length - 1];
    text[length - 1] = '\0';
    const int found = library_find_entry(list, text + 1);
    text[length - 1] = last;
    return found;
}

ExpansionRole role_of(const Scanner& s, char* text) {
    if (holds_inner_name(s.delimiter_com, text) != 0) return ExpansionRole::delimiter;
    if (holds_inner_name(s.skipped_com, text) != 0) return ExpansionRole::skipped;
    return ExpansionRole::text;
}

}  // namespace

void set_roles(const Scanner& s, Expansion* expansions, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) expansions[i].role = role_of(s, expansions[i].text);
}

// One expansion step, for an active character and for the escape character: the pair ends
// the word, vanishes, or is replaced by its expansion text, as the command lists say.
Step expand(Scanner& s, const Expansion& expansion, Escape escape) {
    if (expansion.role == ExpansionRole::delimiter) {
        if (escape == Escape::before) drop_escape(s);
        return end_word(s);
    }
    if (expansion.role == ExpansionRole::skipped) {
        if (escape == Escape::before) drop_escape(s);
        return Step::again;
    }
    // The expansion takes the escape character's place; after an escape at the end of a line
    // that character went out with the word before, and the expansion begins the word.
    if (escape == Escape::before && s.write_pos > word_start) --s.write_pos;
    append_text(s, expansion.text);
    ++s.letter_count;
    return Step::again;
}

std::size_t read_name(Scanner& s, std::array<char, name_size>& name) {
    std::size_t n = 0;
    while (current_is(s, Catcode::letter))
        n = take_letters<Overflow::drop>(s, name.data(), n, name_size - 1);
    name[n] = '\0';
    return n;
}

const ArgumentCommand* arguments_of(const Scanner& s, const Library* list, const char* name) {
    const std::int32_t id = library_count_of(list, name);
    return id > 0 ? s.latex.argument_commands[id - 1] : nullptr;
}

const ArgumentCommand* arguments_of(const Scanner& s, const Library* list, const LibraryKey& name) {
    const std::int32_t id = library_count_key(list, name);
    return id > 0 ? s.latex.argument_commands[id - 1] : nullptr;
}

}  // namespace spelvane
