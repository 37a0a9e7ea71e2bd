// The check run's languages: the further look-ups of a word that no list holds (compounds,
// derivations, UTF-8 letters), and the lists and dictionaries of the info file's other languages,
// read when they are first needed.
#include "check_languages.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "compounds.h"
#include "derivations.h"
#include "heap.h"
#include "readable.h"
#include "scanner.h"

namespace spelvane {

namespace {

int part_known(const char* part, CompoundPart, void* context) {
    const auto* list = static_cast<const MainList*>(context);
    return main_list_holds(*list, library_key(part, std::strlen(part))) ? 1 : 0;
}

int base_known(const char* base, void* context) {
    const auto* list = static_cast<const MainList*>(context);
    return main_list_holds(*list, library_key(base, std::strlen(base))) ? 1 : 0;
}

// Kept out of the optimiser's sight: a prefetch changes nothing it could see, and GCC would
// leave the call out as one without effect (clang knows no noipa, and keeps the call).
#if defined(__clang__)
#define SPELVANE_CALL_KEPT __attribute__((noinline))
#else
#define SPELVANE_CALL_KEPT __attribute__((noipa))
#endif
SPELVANE_CALL_KEPT void part_prefetch(const char* part, std::size_t length, void* context) {
    main_list_prefetch(*static_cast<const MainList*>(context), library_key(part, length));
}

bool holds(const MainList& list, const std::string& word) {
    return main_list_holds(list, library_key(word.data(), word.size()));
}

// The open word list file of a language (`found`, the name it opened under) joins the
// language's lists: through the image beside it, when one was made from the list exactly as it
// is now, else read. 1, or 0 when it could not be read; the file is closed either way.
int take_list(LanguageLists& lists, std::FILE* f, const std::string& found) {
    if (ListImage* image = driver_image_made_from(found, f); image != nullptr) {
        std::fclose(f);
        lists.images[static_cast<std::size_t>(lists.image_count++)] = image;
        return 1;
    }
    const int read = library_read(lists.read, f);
    std::fclose(f);
    return read;
}

// The list named by the info file, found as word lists are found, joins the language's lists;
// one that is found nowhere is left out, as the info file may name lists that are not
// installed.
int read_list(const Run& run, const char* name, LanguageLists& lists, Message* failure,
              int* status) {
    std::string found;
    std::FILE* f = driver_open_through_spell(run, name, Opening::plain, &found);
    if (f == nullptr) return 1;  // a list found nowhere is left out
    if (take_list(lists, f, found) == 0) {
        *failure = Message::word_list_unreadable;
        *status = Status::list_error;
        return 0;
    }
    return 1;
}

bool load(RunLanguages& r, std::uint8_t language) {
    r.loaded[language] = true;
    const DeclaredLanguage& d = r.state->languages[language];
    LanguageLists& lists = r.lists[language];
    lists.read = library_create(list_block_size);
    if (lists.read == nullptr) {
        r.failure = Message::no_memory_for_list;
        r.failed_status = Status::file_error;
        r.failed_name = "";
        return false;
    }
    for (std::int32_t i = 0; i < d.list_count; ++i) {
        const char* name = d.lists[static_cast<std::size_t>(i)];
        if (read_list(*r.run, name, lists, &r.failure, &r.failed_status) == 0) {
            r.failed_name = name;
            return false;
        }
    }
    // A dictionary of the info file that is not installed leaves the language its lists.
    if (d.dictionary != nullptr) {
        HunspellDictionary& dictionary = r.dictionaries[language].emplace();
        r.asking[language] = hunspell_open(&dictionary, d.dictionary, r.run->spell) == 1;
    }
    return true;
}

// The word asked of the language's lists, its compounds and its dictionary.
ForeignAnswer ask(RunLanguages& r, std::uint8_t language, const char* word,
                  const char* as_written) {
    const MainList list{nullptr, nullptr, nullptr, &r.lists[language]};
    if (main_list_holds(list, library_key(word, std::strlen(word)))) return ForeignAnswer::known;
    const DeclaredLanguage& declared = r.state->languages[language];
    const LanguageLookup look{.compounds = declared.compounds,
                              .readable = r.state->readable,
                              .derivations = derivations_named(declared.derivations) == 1
                                                 ? &declared.derivations
                                                 : nullptr};
    if (languages_further_known(look, list, word, std::strlen(word), as_written))
        return ForeignAnswer::known;
    if (r.asking[language] && hunspell_knows(&*r.dictionaries[language], as_written) == 1)
        return ForeignAnswer::known;
    return ForeignAnswer::unknown;
}

}  // namespace

bool languages_further_known(const LanguageLookup& look, const MainList& list, const char* word,
                             std::size_t length, const char* as_written) {
    if (look.compounds > 0 &&
        compounds_known(word, compounds_capitalised(as_written), look.compounds, part_known,
                        const_cast<MainList*>(&list), part_prefetch) == 1)
        return true;
    if (look.derivations != nullptr &&
        derivations_known(*look.derivations, word, base_known, const_cast<MainList*>(&list),
                          part_prefetch) == 1)
        return true;
    if (!look.readable) return false;
    std::string utf8;
    if (readable_form({word, length}, utf8) && holds(list, utf8)) return true;
    return std::strcmp(word, as_written) != 0 && readable_form(as_written, utf8) &&
           holds(list, utf8);
}

RunLanguages::~RunLanguages() {
    for (std::size_t i = 0; i < dictionaries.size(); ++i)
        if (asking[i]) hunspell_close(&*dictionaries[i]);
    heap_release(recent);
    for (LanguageLists& l : lists) {
        library_delete(l.read);
        for (std::int32_t i = 0; i < l.image_count; ++i)
            library_image_release(l.images[static_cast<std::size_t>(i)]);
    }
}

namespace {

// The same word of two languages is two entries of the table.
constexpr std::uint32_t language_mix(std::uint8_t language) { return language * 0x9e3779b1u; }

// The key of the table of the other languages: the word as written, in a copy that gives the
// table its pieces of eight bytes.
struct ForeignKey {
    std::array<char, recent_text_size + 8> text;
    LibraryKey key;
};

void make_foreign_key(ForeignKey& f, std::uint8_t language, const char* as_written) {
    f.text = {};
    const std::size_t length = std::strlen(as_written);
    std::memcpy(f.text.data(), as_written, std::min(length, recent_text_size));
    f.key = library_key(as_written, length);
    f.key.word = f.text.data();
    f.key.hash ^= language_mix(language);
}

}  // namespace

bool languages_answered(RunLanguages& r, std::uint8_t language, const char* as_written,
                        bool* known) {
    if (!r.loaded[language] || r.recent == nullptr) return false;
    // The word lies in the word buffer, which gives the table its pieces: no copy.
    LibraryKey k = library_key(as_written, std::strlen(as_written));
    k.hash ^= language_mix(language);
    switch (recent_find(*r.recent, k)) {
        case RecentAnswer::known: *known = true; return true;
        case RecentAnswer::unknown: *known = false; return true;
        case RecentAnswer::absent:
        case RecentAnswer::waiting: break;
    }
    return false;
}

ForeignAnswer languages_ask(RunLanguages& r, std::uint8_t language, const char* word,
                            const char* as_written) {
    if (!r.loaded[language] && !load(r, language)) return ForeignAnswer::failed;
    // The answer depends on the language and the word as written alone: a word met before is
    // answered from the table, without a look into the lists.
    if (!r.recent_tried) {
        r.recent_tried = true;
        r.recent = static_cast<RecentWords*>(heap_obtain_cleared(sizeof(RecentWords)));
    }
    ForeignKey f;
    make_foreign_key(f, language, as_written);
    if (r.recent != nullptr) {
        switch (recent_find(*r.recent, f.key)) {
            case RecentAnswer::known: return ForeignAnswer::known;
            case RecentAnswer::unknown: return ForeignAnswer::unknown;
            case RecentAnswer::absent:
            case RecentAnswer::waiting: break;
        }
    }
    const ForeignAnswer answer = ask(r, language, word, as_written);
    if (r.recent != nullptr)
        recent_answer(recent_enter(*r.recent, f.key, 0), answer == ForeignAnswer::known);
    return answer;
}

bool languages_prefix_before_hyphen(const Scanner& s, std::uint8_t language, const char* word,
                                    bool case_sensitive) {
    if (language == unlisted_language) return false;
    std::array<char, 64> small;
    const std::size_t length = std::strlen(word);
    if (length >= small.size()) return false;  // longer than any prefix
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        small[i] = static_cast<char>(case_sensitive ? c : tolower(s, c));
    }
    return derivations_is_prefix(s.languages.languages[language].derivations, small.data(),
                                 length) == 1;
}

int languages_read_default_lists(Run& run, const LanguageState& state, LanguageLists& lists) {
    const DeclaredLanguage& d = state.languages[0];
    lists.read = library_create(list_block_size);
    if (lists.read == nullptr) {
        say(Message::no_memory_for_list);
        return Status::file_error;
    }
    for (std::int32_t i = 0; i < d.list_count; ++i) {
        const char* name = d.lists[static_cast<std::size_t>(i)];
        std::string found;
        std::FILE* f = driver_open_through_spell(run, name, Opening::plain, &found);
        if (f == nullptr) continue;  // a list found nowhere is left out
        say(Message::opened, name);
        (void)driver_note_input(run, f);
        if (take_list(lists, f, found) == 0)
            return driver_fail(run, Message::word_list_unreadable, name, Status::list_error);
        say(Message::closed);
    }
    return Status::success;
}

}  // namespace spelvane
