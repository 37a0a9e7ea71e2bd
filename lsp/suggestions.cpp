// Suggestions for the code actions: the candidate index made once from the word lists of the
// server (the image's words and the personal list), asked for each unknown word.
#include "suggestions.h"

#include "suggest.h"

namespace spelvane {

Suggester* suggestions_create(const CheckLists& lists) {
    Library* words = library_create(list_block_size);
    if (words == nullptr) return nullptr;
    if (lists.image && library_image_enter(lists.image.get(), words) == 0) {
        library_delete(words);
        return nullptr;
    }
    const SuggestSource sources[2] = {{words, nullptr, 0}, {lists.personal, nullptr, 0}};
    Suggester* s =
        suggest_create(sources, lists.personal != nullptr ? 2 : 1, suggest_default_weights());
    library_delete(words);
    return s;
}

void suggestions_destroy(Suggester* s) {
    if (s != nullptr) suggest_destroy(s);
}

void suggestions_for(Suggester* s, const std::string& word, std::string_view written,
                     std::string_view text, std::vector<std::string>& out) {
    out.clear();
    if (s == nullptr) return;
    SuggestList list{};
    suggest_words(s, word.c_str(), &list);
    const SuggestNotation notation = suggest_notation_of(text);
    const SuggestCase letter_case = suggest_case_of(written);
    for (std::size_t i = 0; i < list.count; ++i) {
        std::string spelled;
        if (suggest_spell(list.words[i], letter_case, notation, spelled) == 1) {
            out.push_back(std::move(spelled));
        }
    }
}

}  // namespace spelvane
