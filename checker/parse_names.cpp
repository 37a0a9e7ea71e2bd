// The names in the text and in the command lists, shared by the core modes and the LaTeX
// layer: a control word's or an environment's name read from the text, and the record of a
// name that the info file gave arguments or a passage.
#include "parse_internal.h"

namespace spelvane {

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
