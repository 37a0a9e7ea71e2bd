// The LaTeX layer's part of a document's own project: the inclusion commands that argument_mode
// reads with the letters "d" (a folder) and "f" (a file), and the request that makes next_word
// pause for the check run, which follows the file with a scanner of its own.
#include <cstring>

#include "parse_internal.h"

namespace spelvane {

namespace {

struct InclusionCommand {
    const char* name;
    const char* letters;
    InclusionKind kind;
};

constexpr InclusionCommand inclusion_commands[] = {
    {"input", "f", InclusionKind::input},
    {"include", "f", InclusionKind::input},
    {"subfile", "f", InclusionKind::input},
    {"import", "df", InclusionKind::import},
    {"subimport", "df", InclusionKind::subimport},
    {"InputIfFileExists", "fpp", InclusionKind::if_exists},
};

InclusionKind kind_of(const ArgumentCommand& command) {
    const char* name = command.name[0] == '\\' ? command.name + 1 : command.name;
    for (const InclusionCommand& c : inclusion_commands)
        if (std::strcmp(c.name, name) == 0) return c.kind;
    return InclusionKind::input;
}

// The name in braces, or up to a blank as plain TeX reads \input name; blanks at its ends are
// dropped. Returns false when it does not fit into the buffer.
bool read_file_name(Scanner& s, std::array<char, 256>& out) {
    std::size_t n = 0;
    bool fits = true;
    const bool braced = current_is(s, Catcode::begingroup);
    if (braced) consume(s);
    for (;;) {
        const Catcode c = s.actualtoken.catcode;
        if (c == Catcode::end_of_file || c == Catcode::endofline) break;
        if (braced && c == Catcode::endgroup) {
            consume(s);
            break;
        }
        if (!braced && (c == Catcode::space || c == Catcode::endgroup || c == Catcode::escape))
            break;
        if (n + 1 < out.size()) {
            out[n++] = static_cast<char>(s.actualtoken.character);
        } else {
            fits = false;
        }
        consume(s);
    }
    while (n > 0 && (out[n - 1] == ' ' || out[n - 1] == '\t')) --n;
    std::size_t first = 0;
    while (first < n && (out[first] == ' ' || out[first] == '\t')) ++first;
    std::memmove(out.data(), out.data() + first, n - first);
    out[n - first] = '\0';
    return fits;
}

}  // namespace

LatexEntry latex_enter_inclusions(Scanner& s) {
    for (const InclusionCommand& c : inclusion_commands) {
        if (latex_enter_command(s, c.name, c.letters) != LatexEntry::done)
            return LatexEntry::no_memory;
    }
    return LatexEntry::done;
}

Step read_inclusion_argument(Scanner& s, ArgumentState& state, char letter) {
    InclusionRequest& r = s.latex.inclusion;
    if (letter == 'd') {
        r.folder[0] = '\0';
        r.cut = false;
    }
    if (!latex_skip_to_argument(s)) {
        pop(s);
        return Step::again;
    }
    if (letter == 'd') {
        r.cut = !read_file_name(s, r.folder);
        return Step::again;
    }
    const bool fits = read_file_name(s, r.file);
    if (state.command->letters[0] == 'f') r.folder[0] = '\0';
    r.cut = r.cut || !fits;
    r.kind = kind_of(*state.command);
    r.line = state.line;
    r.column = state.column;
    r.pending = true;
    return Step::end_of_text;
}

const InclusionRequest* latex_inclusion(const Scanner& s) {
    return s.latex.on && s.latex.inclusion.pending ? &s.latex.inclusion : nullptr;
}

void latex_inclusion_done(Scanner& s) {
    s.latex.inclusion.pending = false;
    s.latex.inclusion.cut = false;
    s.latex.inclusion.folder[0] = '\0';
}

}  // namespace spelvane
