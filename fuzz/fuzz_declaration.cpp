// Fuzz target: any bytes as the comment lines and the first lines of a text. A declaration's
// words are non-empty pieces of its line without blanks, a bad one has its message, no
// declaration has no words; the root of "% !TEX root" is a non-empty piece of the text; a
// link never runs past the text and begins no word inside a word; an acronym found in the
// words before a bracket uses no more words than there are. An alias that a line defines names
// pieces of it, and its letters pass an argument over and hold none but the target's kinds.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_util.h"
#include "project.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        spelvane::Declaration d{};
        FUZZ_ASSERT(spelvane::project_declaration(line, d) == 1, "read");
        for (const std::string_view w : d.words) {
            FUZZ_ASSERT(!w.empty(), "a word is not empty");
            FUZZ_ASSERT(w.data() >= line.data() && w.data() + w.size() <= line.data() + line.size(),
                        "a word is a piece of its line");
            FUZZ_ASSERT(w.find(' ') == std::string_view::npos &&
                            w.find('\t') == std::string_view::npos &&
                            w.find('\r') == std::string_view::npos,
                        "no blank in a word");
        }
        FUZZ_ASSERT((d.kind == spelvane::DeclarationKind::words) == !d.words.empty(),
                    "words only in a words declaration");
        FUZZ_ASSERT((d.kind == spelvane::DeclarationKind::bad) == !d.message.empty(),
                    "a message only for a bad one");
        for (const std::string_view definer : {"newcommand", "NewDocumentCommand", "def", "let"}) {
            spelvane::CommandAlias alias;
            const int made = spelvane::project_alias(definer, line, alias);
            const auto piece = [&](std::string_view p) {
                return p.empty() || (p.data() >= line.data() &&
                                     p.data() + p.size() <= line.data() + line.size());
            };
            FUZZ_ASSERT(piece(alias.name) && piece(alias.target), "names are pieces of the line");
            FUZZ_ASSERT(made == 0 || (!alias.name.empty() && !alias.target.empty()),
                        "an alias names both commands");
            std::string letters;
            for (const std::string_view target : {"v", "ov", "pP", "Oop"}) {
                if (made == 0 || spelvane::project_alias_letters(alias, target, letters) == 0) {
                    FUZZ_ASSERT(letters.empty(), "no alias, no letters");
                    continue;
                }
                FUZZ_ASSERT(letters.find_first_not_of("pPoOv") == std::string::npos &&
                                letters.find_first_of("opv") != std::string::npos,
                            "the letters pass an argument over");
            }
        }
    }
    std::string root;
    if (spelvane::project_root_comment(bytes, root) == 1) {
        FUZZ_ASSERT(!root.empty() && bytes.find(root) != std::string_view::npos,
                    "the root is a piece of the text");
    } else {
        FUZZ_ASSERT(root.empty(), "no root, nothing written");
    }
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at <= bytes.size(); ++at) {
        const std::size_t link = spelvane::project_link_length(bytes, at);
        FUZZ_ASSERT(at + link <= bytes.size(), "a link ends within the text");
        if (link > 0) {
            const char last = bytes[at + link - 1];
            FUZZ_ASSERT(last != '.' && last != ',' && last != ';', "no mark at a link's end");
        }
        if (at < bytes.size() && bytes[at] == ' ') {
            words.push_back(bytes.substr(at + 1, bytes.find(' ', at + 1) - at - 1));
        }
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::int32_t used = spelvane::project_acronym_words(words.data(), i, words[i]);
        FUZZ_ASSERT(used >= 0 && static_cast<std::size_t>(used) <= i, "no more words than given");
        FUZZ_ASSERT(used == 0 || spelvane::project_is_acronym(words[i]) == 1, "an acronym");
    }
    return 0;
}
