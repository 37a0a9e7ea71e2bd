// Suggestions: the words of a run's lists folded to one byte a letter, a hash index of every
// word and of each of its one-letter deletions (and the same for a sound key), asked with the
// deletions, double deletions and insertions of the unknown word; the candidates found are
// ranked by a weighted edit distance less a bonus for their counts.
#include "suggest.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "letters.h"
#include "library_internal.h"

namespace spelvane {

namespace {

// The folded form: ASCII stays, each letter in command form is one byte from 0x80 on.
constexpr unsigned char fold_first = 0x80;
constexpr std::size_t fold_letters = 128;
constexpr unsigned char sound_mark = 0x01;  // begins a sound key, which no word holds
constexpr std::size_t longest_form = 8;

struct FoldLetter {
    std::array<char, longest_form> text;  // lower-cased as the word lists have it, NUL-ended
    std::size_t length;
    unsigned char base;  // the ASCII letter without its accent
};

struct SuggestWord {
    std::uint32_t text;    // offset of the checker's form in texts
    std::uint32_t folded;  // offset of the folded form in folded
    std::uint32_t folded_length;
    std::uint32_t sound_hash;
    std::int32_t count;
};

// The answer on a word asked before: a text repeats its typos.
struct Remembered {
    std::uint32_t length;  // of the folded word; 0 for an empty entry
    std::array<unsigned char, suggest_longest> word;
    std::uint32_t count;
    std::array<std::uint32_t, suggest_most> words;
};

struct Candidate {
    std::int32_t score;
    std::uint32_t word;
};

bool is_ascii_letter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool is_vowel(unsigned char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}

// Where the letter of a form's text stands: accent forms (\"a@) hold it third, forms of a
// named accent (\c@c) last, special letters (\ss@, \ae@) in their name.
struct LetterPart {
    std::size_t first;
    std::size_t length;
};

LetterPart letter_part(std::string_view text) {
    if (text.size() >= 3 && !is_ascii_letter(static_cast<unsigned char>(text[1]))) return {2, 1};
    if (text.back() != '@') return {text.size() - 1, 1};
    return {1, text.size() - 2};
}

std::uint32_t hash_of(const unsigned char* bytes, std::size_t length) {
    return library_make_key(reinterpret_cast<const char*>(bytes), length).hash;
}

}  // namespace

struct Suggester {
    char* texts;
    unsigned char* folded;
    SuggestWord* words;
    std::uint32_t word_count;
    // Keys: hash << 32 | word, sorted; bucket b holds the keys whose hash begins with b.
    std::uint64_t* keys;
    std::size_t key_count;
    std::uint32_t* buckets;
    std::int32_t bucket_bits;
    std::uint32_t* seen;  // the query that found a word last
    std::uint32_t query;
    Candidate* candidates;
    std::size_t candidate_limit;
    std::array<FoldLetter, fold_letters> letters;
    std::size_t letter_count;
    std::array<unsigned char, 256> base;     // a folded byte's letter without its accent
    std::array<unsigned char, 64> alphabet;  // the folded letters that words hold most
    std::size_t alphabet_size;
    std::array<std::array<bool, 26>, 26> neighbours;
    std::array<std::array<std::int16_t, 256>, 256> substitution;  // the cost of y for x
    SuggestWeights weights;
    std::array<Remembered, 256> remembered;  // by the folded word's hash
};

namespace {

// What a letter of t more or less costs: less when it doubles its neighbour.
std::int32_t gap_cost(const SuggestWeights& w, std::int32_t cost, const unsigned char* t,
                      std::size_t len, std::size_t i) {
    if ((i > 0 && t[i - 1] == t[i]) || (i + 1 < len && t[i + 1] == t[i])) return w.doubled;
    return cost;
}

std::int16_t substitution_cost(const Suggester* s, unsigned char x, unsigned char y) {
    const SuggestWeights& w = s->weights;
    std::int32_t cost = w.substitute;
    const unsigned char bx = s->base[x];
    const unsigned char by = s->base[y];
    if (x == y) {
        cost = 0;
    } else if (bx == by) {
        cost = w.accent;
    } else if (is_vowel(bx) && is_vowel(by)) {
        cost = w.vowel;
    } else if (bx >= 'a' && bx <= 'z' && by >= 'a' && by <= 'z' &&
               s->neighbours[static_cast<std::size_t>(bx - 'a')]
                            [static_cast<std::size_t>(by - 'a')]) {
        cost = w.neighbour;
    }
    return static_cast<std::int16_t>(std::clamp(cost, 0, 30000));
}

void make_letters(Suggester* s) {
    s->letter_count = 0;
    for (char32_t code = 0x80; code < 0x180; ++code) {
        const LetterForm* f = letters_form(code);
        if (f == nullptr || f->kind != LetterKind::letter || f->text == nullptr) continue;
        std::string lower = f->text;
        letters_lowercase(lower);
        if (lower.size() >= longest_form) continue;
        bool known = false;
        for (std::size_t i = 0; i < s->letter_count; ++i)
            known = known || lower == s->letters[i].text.data();
        if (known || s->letter_count == fold_letters) continue;
        FoldLetter& l = s->letters[s->letter_count++];
        std::memcpy(l.text.data(), lower.c_str(), lower.size() + 1);
        l.length = lower.size();
        const LetterPart part = letter_part(lower);
        l.base = static_cast<unsigned char>(lower[part.first]);
    }
    for (std::size_t c = 0; c < 256; ++c) s->base[c] = static_cast<unsigned char>(c);
    for (std::size_t i = 0; i < s->letter_count; ++i) s->base[fold_first + i] = s->letters[i].base;
    const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    for (auto& row : s->neighbours) row.fill(false);
    const auto link = [s](char a, char b) {
        s->neighbours[static_cast<std::size_t>(a - 'a')][static_cast<std::size_t>(b - 'a')] = true;
        s->neighbours[static_cast<std::size_t>(b - 'a')][static_cast<std::size_t>(a - 'a')] = true;
    };
    for (std::size_t r = 0; r < 3; ++r) {
        const std::string_view row = rows[r];
        for (std::size_t i = 0; i + 1 < row.size(); ++i) link(row[i], row[i + 1]);
        if (r == 2) continue;
        const std::string_view below = rows[r + 1];
        for (std::size_t i = 0; i < below.size(); ++i) {
            link(below[i], row[i]);
            link(below[i], row[i + 1]);
        }
    }
    link('y', 'z');  // the German keyboard swaps them
    for (std::size_t x = 0; x < 256; ++x)
        for (std::size_t y = 0; y < 256; ++y)
            s->substitution[x][y] =
                substitution_cost(s, static_cast<unsigned char>(x), static_cast<unsigned char>(y));
}

// The folded form of a word in the checker's form, A to Z lower-cased: its length, or 0 when
// it is empty or longer than suggest_longest letters.
std::size_t fold(const Suggester* s, std::string_view word, unsigned char* out) {
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < word.size()) {
        if (n == suggest_longest) return 0;
        auto c = static_cast<unsigned char>(word[i]);
        if (c == '\\') {
            std::size_t found = s->letter_count;
            for (std::size_t k = 0; k < s->letter_count; ++k) {
                const FoldLetter& l = s->letters[k];
                if (l.length > word.size() - i) continue;
                bool same = true;
                for (std::size_t j = 0; j < l.length && same; ++j) {
                    auto w = static_cast<unsigned char>(word[i + j]);
                    if (w >= 'A' && w <= 'Z') w = static_cast<unsigned char>(w - 'A' + 'a');
                    same = w == static_cast<unsigned char>(l.text[j]);
                }
                if (same) {
                    found = k;
                    break;
                }
            }
            if (found != s->letter_count) {
                out[n++] = static_cast<unsigned char>(fold_first + found);
                i += s->letters[found].length;
                continue;
            }
        }
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        out[n++] = c;
        ++i;
    }
    return n;
}

// A key of how the word sounds: its letters without accents, the first kept, later vowels
// and h and w dropped, letters that sound alike made one, runs of one sound written once.
std::size_t sound_key(const Suggester* s, const unsigned char* w, std::size_t n,
                      unsigned char* out) {
    std::size_t k = 0;
    out[k++] = sound_mark;
    unsigned char last = 0;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = s->base[w[i]];
        const unsigned char next = i + 1 < n ? s->base[w[i + 1]] : 0;
        const unsigned char after = i + 2 < n ? s->base[w[i + 2]] : 0;
        if (c == 's' && next == 'c' && after == 'h') {
            c = 'S';  // German sch, English sh
            i += 2;
        } else if (c == 's' && next == 'h') {
            c = 'S';
            ++i;
        } else if (c == 'c' && next == 'h') {
            c = 'C';
            ++i;
        } else if (c == 'p' && next == 'h') {
            c = 'f';
            ++i;
        } else if (c == 'c') {
            c = next == 'e' || next == 'i' || next == 'y' ? 's' : 'k';
        } else if (c == 'q') {
            c = 'k';
        } else if (c == 'z') {
            c = 's';
        } else if (c == 'x') {
            c = 'k';
        } else if (c == 'v') {
            c = 'f';
        } else if (c == 'd') {
            c = 't';
        } else if (c == 'b') {
            c = 'p';
        } else if (c == 'g' && next == 'h') {
            ++i;
        }
        if (i > 0 && (is_vowel(c) || c == 'h' || c == 'w')) {
            last = 0;  // a vowel between two equal sounds keeps both
            continue;
        }
        if (i == 0 && is_vowel(c)) c = 'a';
        if (c == last) continue;
        last = c;
        out[k++] = c;
    }
    return k;
}

// The weighted distance between the unknown word a and a candidate b (both folded), the
// restricted Damerau-Levenshtein distance with the costs of the weights; more than `limit`
// once every way is dearer. `gaps_a` holds what leaving out each letter of a costs.
std::int32_t distance(const Suggester* s, const unsigned char* a, std::size_t n,
                      const std::int32_t* gaps_a, const unsigned char* b, std::size_t m,
                      std::int32_t limit) {
    const SuggestWeights& w = s->weights;
    constexpr std::size_t width = suggest_longest + 1;
    std::array<std::array<std::int32_t, width>, width> d;
    std::array<std::int32_t, width> gaps_b;
    for (std::size_t j = 0; j < m; ++j) gaps_b[j] = gap_cost(w, w.insert, b, m, j);
    d[0][0] = 0;
    for (std::size_t i = 1; i <= n; ++i) d[i][0] = d[i - 1][0] + gaps_a[i - 1];
    for (std::size_t j = 1; j <= m; ++j) d[0][j] = d[0][j - 1] + gaps_b[j - 1];
    for (std::size_t i = 1; i <= n; ++i) {
        std::int32_t row_least = d[i][0];
        const auto& costs = s->substitution[a[i - 1]];
        const std::int32_t gap_a = gaps_a[i - 1];
        for (std::size_t j = 1; j <= m; ++j) {
            std::int32_t v = d[i - 1][j - 1] + costs[b[j - 1]];
            v = std::min(v, d[i - 1][j] + gap_a);
            v = std::min(v, d[i][j - 1] + gaps_b[j - 1]);
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1] &&
                a[i - 1] != a[i - 2])
                v = std::min(v, d[i - 2][j - 2] + w.transpose);
            d[i][j] = v;
            row_least = std::min(row_least, v);
        }
        if (row_least > limit) return limit + 1;
    }
    std::int32_t result = d[n][m];
    // Most typos keep the first letter; two first letters swapped are one typo, not two.
    const bool swapped = n > 1 && m > 1 && a[0] == b[1] && a[1] == b[0];
    if (n > 0 && m > 0 && s->base[a[0]] != s->base[b[0]] && !swapped) result += w.first;
    return result;
}

// Marks every word under the hash as a candidate.
void look_up(Suggester* s, std::uint32_t hash, std::size_t* found) {
    const std::uint32_t b = s->bucket_bits == 0 ? 0 : hash >> (32 - s->bucket_bits);
    for (std::uint32_t k = s->buckets[b]; k < s->buckets[b + 1]; ++k) {
        const auto h = static_cast<std::uint32_t>(s->keys[k] >> 32);
        if (h < hash) continue;
        if (h > hash) break;
        const auto word = static_cast<std::uint32_t>(s->keys[k]);
        if (s->seen[word] == s->query || *found == s->candidate_limit) continue;
        s->seen[word] = s->query;
        s->candidates[(*found)++] = {0, word};
    }
}

// The hashes of a folded text and of each of its deletions of one letter (a deletion that
// repeats the one before it is left out), into `out`; their number.
std::size_t deletion_hashes(const unsigned char* w, std::size_t n, std::uint32_t* out) {
    std::size_t k = 0;
    out[k++] = hash_of(w, n);
    std::array<unsigned char, suggest_longest + 2> shorter;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && w[i] == w[i - 1]) continue;
        std::memcpy(shorter.data(), w, i);
        std::memcpy(shorter.data() + i, w + i + 1, n - i - 1);
        out[k++] = hash_of(shorter.data(), n - 1);
    }
    return k;
}

void sort_keys(std::uint64_t* keys, std::uint64_t* spare, std::size_t n) {
    // Four stable passes over the hash, a byte each: the words stay in order under one hash.
    std::uint64_t* from = keys;
    std::uint64_t* to = spare;
    for (int shift = 32; shift < 64; shift += 8) {
        std::array<std::size_t, 257> start{};
        for (std::size_t i = 0; i < n; ++i) ++start[((from[i] >> shift) & 0xff) + 1];
        for (std::size_t b = 1; b < 257; ++b) start[b] += start[b - 1];
        for (std::size_t i = 0; i < n; ++i) to[start[(from[i] >> shift) & 0xff]++] = from[i];
        std::swap(from, to);
    }
}

struct Gathered {
    const char* text;
    std::int32_t count;
};

// Every word of the list with its count, walking the slots of its hash.
template <class Visit>
void each_word(const Library* lib, Visit visit) {
    const LibraryIndex* index = lib->index;
    if (index == nullptr || index->slots == nullptr) return;
    for (std::uint32_t i = 0; i <= index->slot_mask; ++i) {
        const std::uint32_t ref = index->slots[i].ref;
        if (ref == 0) continue;
        void* const piece = library_piece(index, ref);
        if (index->tree_built != 0) {
            const auto* node = static_cast<LibraryNode*>(piece);
            visit(node->word, node->count);
        } else {
            auto* record = static_cast<LibraryRecord*>(piece);
            visit(record_text(record), record->count);
        }
    }
}

void release(Suggester* s) {
    heap_release(s->texts);
    heap_release(s->folded);
    heap_release(s->words);
    heap_release(s->keys);
    heap_release(s->buckets);
    heap_release(s->seen);
    heap_release(s->candidates);
    heap_release(s);
}

// Fills the index from the one list that holds every word.
int fill(Suggester* s, const Library* all) {
    std::size_t words = 0;
    std::size_t text_bytes = 0;
    each_word(all, [&](const char* text, std::int32_t) {
        ++words;
        text_bytes += std::strlen(text) + 1;
    });
    if (words >= 0xffffffffu || text_bytes >= 0xffffffffu) return 0;
    s->texts = static_cast<char*>(heap_obtain(text_bytes));
    s->folded = static_cast<unsigned char*>(heap_obtain(words * suggest_longest + 1));
    s->words = static_cast<SuggestWord*>(heap_obtain(words * sizeof(SuggestWord)));
    s->seen = static_cast<std::uint32_t*>(heap_obtain(words * sizeof(std::uint32_t)));
    if (s->texts == nullptr || s->folded == nullptr || s->words == nullptr || s->seen == nullptr)
        return 0;
    std::size_t text_at = 0;
    std::size_t folded_at = 0;
    std::size_t key_total = 0;
    std::array<std::size_t, 256> letter_uses{};
    s->word_count = 0;
    each_word(all, [&](const char* text, std::int32_t count) {
        const std::size_t length = std::strlen(text);
        unsigned char* f = s->folded + folded_at;
        const std::size_t n = fold(s, {text, length}, f);
        if (n == 0 || count <= 0) return;
        std::array<unsigned char, suggest_longest + 2> sound;
        const std::size_t k = sound_key(s, f, n, sound.data());
        SuggestWord& w = s->words[s->word_count++];
        w.text = static_cast<std::uint32_t>(text_at);
        w.folded = static_cast<std::uint32_t>(folded_at);
        w.folded_length = static_cast<std::uint32_t>(n);
        w.sound_hash = hash_of(sound.data(), k);
        w.count = count;
        std::memcpy(s->texts + text_at, text, length + 1);
        text_at += length + 1;
        folded_at += n;
        key_total += n + 1 + k + 1;
        for (std::size_t i = 0; i < n; ++i) ++letter_uses[f[i]];
    });
    std::size_t most = 0;
    for (std::size_t c = 0; c < 256; ++c) most = std::max(most, letter_uses[c]);
    s->alphabet_size = 0;
    // The letters of the insertions: every one that at least one word in ten thousand holds.
    for (std::size_t c = 0x21; c < 256 && s->alphabet_size < s->alphabet.size(); ++c)
        if (letter_uses[c] * 10000 >= s->word_count && letter_uses[c] > 0)
            s->alphabet[s->alphabet_size++] = static_cast<unsigned char>(c);
    s->keys = static_cast<std::uint64_t*>(heap_obtain(key_total * sizeof(std::uint64_t) + 8));
    auto* spare = static_cast<std::uint64_t*>(heap_obtain(key_total * sizeof(std::uint64_t) + 8));
    if (s->keys == nullptr || spare == nullptr) {
        heap_release(spare);
        return 0;
    }
    std::size_t key_count = 0;
    std::array<std::uint32_t, 2 * suggest_longest + 4> hashes;
    for (std::uint32_t i = 0; i < s->word_count; ++i) {
        const SuggestWord& w = s->words[i];
        const unsigned char* f = s->folded + w.folded;
        std::size_t h = deletion_hashes(f, w.folded_length, hashes.data());
        std::array<unsigned char, suggest_longest + 2> sound;
        const std::size_t k = sound_key(s, f, w.folded_length, sound.data());
        h += deletion_hashes(sound.data(), k, hashes.data() + h);
        for (std::size_t j = 0; j < h; ++j)
            s->keys[key_count++] = std::uint64_t{hashes[j]} << 32 | i;
    }
    sort_keys(s->keys, spare, key_count);
    heap_release(spare);
    s->key_count = key_count;
    s->bucket_bits = 0;
    while (s->bucket_bits < 24 && (std::size_t{1} << s->bucket_bits) < key_count / 2)
        ++s->bucket_bits;
    const std::size_t buckets = std::size_t{1} << s->bucket_bits;
    s->buckets = static_cast<std::uint32_t*>(heap_obtain((buckets + 1) * sizeof(std::uint32_t)));
    if (s->buckets == nullptr) return 0;
    std::size_t k = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        s->buckets[b] = static_cast<std::uint32_t>(k);
        while (k < key_count && (s->bucket_bits == 0 || (s->keys[k] >> (64 - s->bucket_bits)) == b))
            ++k;
    }
    s->buckets[buckets] = static_cast<std::uint32_t>(key_count);
    for (std::uint32_t i = 0; i < s->word_count; ++i) s->seen[i] = 0;
    s->query = 0;
    return 1;
}

}  // namespace

SuggestWeights suggest_default_weights() {
    SuggestWeights w{};
    w.substitute = 110;
    w.vowel = 80;
    w.neighbour = 90;
    w.accent = 30;
    w.insert = 60;
    w.extra = 95;
    w.doubled = 60;
    w.transpose = 70;
    w.first = 60;
    w.limit = 340;
    w.sound = 10;
    w.frequency = 30;
    return w;
}

Suggester* suggest_create(const SuggestSource* sources, std::size_t source_count,
                          const SuggestWeights& weights) {
    auto* s = static_cast<Suggester*>(heap_obtain(sizeof(Suggester)));
    if (s == nullptr) return nullptr;
    s->texts = nullptr;
    s->folded = nullptr;
    s->words = nullptr;
    s->word_count = 0;
    s->keys = nullptr;
    s->key_count = 0;
    s->buckets = nullptr;
    s->seen = nullptr;
    s->candidates = nullptr;
    s->candidate_limit = 4096;
    s->weights = weights;
    for (Remembered& r : s->remembered) r.length = 0;
    make_letters(s);
    s->candidates = static_cast<Candidate*>(heap_obtain(s->candidate_limit * sizeof(Candidate)));
    // One list of every word, so that a word of several sources is one candidate with the sum
    // of its counts; a lone list is that list already.
    const Library* all = nullptr;
    Library* merged = nullptr;
    if (source_count == 1 && sources[0].list != nullptr && sources[0].words == nullptr) {
        all = sources[0].list;
    } else {
        merged = library_create(1 << 20);
        if (merged == nullptr) {
            release(s);
            return nullptr;
        }
        int ok = 1;
        for (std::size_t i = 0; i < source_count && ok != 0; ++i) {
            if (sources[i].list != nullptr) {
                each_word(sources[i].list, [&](const char* text, std::int32_t count) {
                    if (ok != 0 && count > 0) ok = library_enter_entry(merged, text, count);
                });
            }
            for (std::size_t j = 0; j < sources[i].word_count && ok != 0; ++j)
                ok = library_enter_entry(merged, sources[i].words[j], 1);
        }
        if (ok == 0) {
            library_delete(merged);
            release(s);
            return nullptr;
        }
        all = merged;
    }
    const int filled = s->candidates != nullptr ? fill(s, all) : 0;
    library_delete(merged);
    if (filled == 0) {
        release(s);
        return nullptr;
    }
    return s;
}

void suggest_destroy(Suggester* s) {
    if (s != nullptr) release(s);
}

std::size_t suggest_word_count(const Suggester* s) { return s->word_count; }

void suggest_words(Suggester* s, const char* word, SuggestList* out) {
    out->count = 0;
    std::array<unsigned char, suggest_longest + 2> t;
    const std::size_t n = fold(s, word, t.data());
    if (n == 0 || s->word_count == 0 || s->key_count == 0) return;
    Remembered& r = s->remembered[hash_of(t.data(), n) & 0xff];
    if (r.length == n && std::memcmp(r.word.data(), t.data(), n) == 0) {
        for (std::size_t i = 0; i < r.count; ++i)
            out->words[i] = s->texts + s->words[r.words[i]].text;
        out->count = r.count;
        return;
    }
    if (++s->query == 0) {
        for (std::uint32_t i = 0; i < s->word_count; ++i) s->seen[i] = 0;
        s->query = 1;
    }
    std::size_t found = 0;
    std::array<std::uint32_t, 2 * suggest_longest + 4> hashes;
    // The word and its deletions meet every word within one edit and the words that are one
    // deletion away from one of its deletions; the sound key and its deletions meet those
    // that sound alike.
    std::size_t h = deletion_hashes(t.data(), n, hashes.data());
    std::array<unsigned char, suggest_longest + 2> sound;
    const std::size_t k = sound_key(s, t.data(), n, sound.data());
    const std::uint32_t own_sound = hash_of(sound.data(), k);
    h += deletion_hashes(sound.data(), k, hashes.data() + h);
    for (std::size_t i = 0; i < h; ++i) look_up(s, hashes[i], &found);
    std::array<unsigned char, suggest_longest + 2> v;
    // Two letters too many.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            std::size_t m = 0;
            for (std::size_t x = 0; x < n; ++x)
                if (x != i && x != j) v[m++] = t[x];
            look_up(s, hash_of(v.data(), m), &found);
        }
    }
    // A letter too few: each insertion, asked against the words and their deletions.
    if (n < suggest_longest) {
        for (std::size_t i = 0; i <= n; ++i) {
            std::memcpy(v.data(), t.data(), i);
            std::memcpy(v.data() + i + 1, t.data() + i, n - i);
            for (std::size_t a = 0; a < s->alphabet_size; ++a) {
                v[i] = s->alphabet[a];
                look_up(s, hash_of(v.data(), n + 1), &found);
            }
        }
    }
    const SuggestWeights& w = s->weights;
    std::array<std::int32_t, suggest_longest + 1> gaps;
    for (std::size_t i = 0; i < n; ++i) gaps[i] = gap_cost(w, w.extra, t.data(), n, i);
    const std::int32_t least_gap = std::max(1, std::min({w.insert, w.extra, w.doubled}));
    std::size_t kept = 0;
    for (std::size_t c = 0; c < found; ++c) {
        const SuggestWord& sw = s->words[s->candidates[c].word];
        const std::size_t longer = std::max<std::size_t>(n, sw.folded_length);
        const std::size_t shorter = std::min<std::size_t>(n, sw.folded_length);
        if (static_cast<std::int32_t>(longer - shorter) * least_gap > w.limit) continue;
        const std::int32_t d =
            distance(s, t.data(), n, gaps.data(), s->folded + sw.folded, sw.folded_length, w.limit);
        if (d > w.limit) continue;
        std::int32_t score = d;
        if (sw.sound_hash == own_sound) score -= w.sound;
        // Half doublings: the number of times the count's square can be halved.
        std::int32_t halves = 0;
        for (auto sq = static_cast<std::uint64_t>(sw.count) * static_cast<std::uint64_t>(sw.count);
             sq > 1; sq >>= 1)
            ++halves;
        score -= w.frequency * halves / 2;
        s->candidates[kept++] = {score, s->candidates[c].word};
    }
    const auto better = [](const Candidate& x, const Candidate& y) {
        return x.score != y.score ? x.score < y.score : x.word < y.word;
    };
    const std::size_t best = std::min(kept, suggest_most);
    std::partial_sort(s->candidates, s->candidates + best, s->candidates + kept, better);
    for (std::size_t i = 0; i < best; ++i) {
        out->words[i] = s->texts + s->words[s->candidates[i].word].text;
        r.words[i] = s->candidates[i].word;
    }
    out->count = best;
    r.length = static_cast<std::uint32_t>(n);
    std::memcpy(r.word.data(), t.data(), n);
    r.count = static_cast<std::uint32_t>(best);
}

namespace {

// A letter of a word in the checker's form: a byte, or a letter form of the table.
struct Unit {
    std::size_t length;
    const LetterForm* form;  // null for a byte
};

bool form_is_capital(std::string_view text) {
    const LetterPart part = letter_part(text);
    for (std::size_t i = part.first; i < part.first + part.length; ++i)
        if (text[i] >= 'A' && text[i] <= 'Z') return true;
    return false;
}

// The letter form of the same letter in the case asked for, if the table has one.
const LetterForm* form_in_case(std::string_view text, bool capital) {
    const LetterForm* any = nullptr;
    for (char32_t code = 0xA0; code < 0x180; ++code) {
        const LetterForm* f = letters_form(code);
        if (f->kind != LetterKind::letter || f->text == nullptr ||
            !letters_same_folded(f->text, text))
            continue;
        if (form_is_capital(f->text) == capital) return f;
        if (any == nullptr) any = f;
    }
    return any;
}

// The form that the word begins with: one of the same bytes, else one that differs only in
// the case of A to Z (the lists lower-case \H@o to \h@o).
Unit unit_at(std::string_view word) {
    if (word[0] != '\\') return {1, nullptr};
    const LetterForm* loose = nullptr;
    for (char32_t code = 0xA0; code < 0x180; ++code) {
        const LetterForm* f = letters_form(code);
        if (f->kind != LetterKind::letter || f->text == nullptr) continue;
        const std::size_t length = std::strlen(f->text);
        if (length > word.size()) continue;
        if (word.substr(0, length) == f->text) return {length, f};
        if (loose == nullptr && letters_same_folded(f->text, word.substr(0, length))) loose = f;
    }
    if (loose != nullptr) return {std::strlen(loose->text), loose};
    // A command that is no letter stays whole, up to its "@".
    const std::size_t at = word.find('@');
    return {at == std::string_view::npos ? word.size() : at + 1, nullptr};
}

}  // namespace

SuggestCase suggest_case_of(std::string_view word) {
    std::size_t capitals = 0;
    std::size_t smalls = 0;
    bool first_capital = false;
    bool first_seen = false;
    while (!word.empty()) {
        const Unit u = unit_at(word);
        int kind = 0;  // 1 capital, -1 small, 0 neither
        if (u.form != nullptr) {
            kind = form_is_capital(u.form->text) ? 1 : -1;
        } else if (word[0] >= 'A' && word[0] <= 'Z') {
            kind = 1;
        } else if (word[0] >= 'a' && word[0] <= 'z') {
            kind = -1;
        }
        if (kind != 0 && !first_seen) {
            first_seen = true;
            first_capital = kind == 1;
        }
        if (kind == 1) ++capitals;
        if (kind == -1) ++smalls;
        word.remove_prefix(u.length);
    }
    if (capitals >= 2 && smalls == 0) return SuggestCase::all_capitals;
    return first_capital ? SuggestCase::capital_first : SuggestCase::as_is;
}

namespace {

// One letter form written in the notation.
void write_form(const LetterForm* f, SuggestNotation notation, std::string& out) {
    const std::string_view text = f->text;
    if (notation == SuggestNotation::utf8) {
        letters_append_utf8(out, f->code);
        return;
    }
    if (notation == SuggestNotation::babel) {
        if (text.size() == 4 && text[1] == '"' && std::strchr("aouAOUeiEI", text[2]) != nullptr) {
            out += '"';
            out += text[2];
            return;
        }
        if (text == R"(\ss@)") {
            out += "\"s";
            return;
        }
    }
    const LetterPart part = letter_part(text);
    if (part.first == 2) {
        out += text.substr(0, 3);  // \"a
    } else if (text.back() != '@') {
        out += text.substr(0, text.size() - 2);  // \c{c}
        out += '{';
        out += text.back();
        out += '}';
    } else {
        out += '{';  // {\ss}: whatever follows
        out += text.substr(0, text.size() - 1);
        out += '}';
    }
}

}  // namespace

int suggest_read_dictionary(const char* dic_path, const char* encoding, Library* list) {
    const std::string_view name = encoding;
    const bool utf8 = name == "UTF-8" || name == "utf-8" || name == "UTF8" || name == "utf8";
    const bool latin1 = name == "ISO8859-1" || name == "ISO-8859-1" || name == "iso8859-1" ||
                        name == "iso-8859-1" || name == "latin1";
    std::FILE* f = std::fopen(dic_path, "r");
    if (f == nullptr) return 0;
    int ok = 1;
    try {
        std::string line;
        std::string text;
        std::string form;
        bool first = true;  // the count of the stems
        int c = 0;
        while (ok != 0 && c != EOF) {
            line.clear();
            while ((c = std::getc(f)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
            if (first || line.empty() || line[0] == '\t' || line[0] == ' ' || line[0] == '#') {
                first = false;
                continue;
            }
            // The word ends at the first unescaped "/" or at a blank or tab.
            text.clear();
            for (std::size_t i = 0; i < line.size(); ++i) {
                const char ch = line[i];
                if (ch == '\\' && i + 1 < line.size() && line[i + 1] == '/') {
                    text.push_back('/');
                    ++i;
                    continue;
                }
                if (ch == '/' || ch == ' ' || ch == '\t' || ch == '\r') break;
                text.push_back(ch);
            }
            if (latin1) {
                std::string converted;
                for (const char ch : text)
                    letters_append_utf8(converted, static_cast<unsigned char>(ch));
                text.swap(converted);
            } else if (!utf8) {
                break;
            }
            if (text.empty() || !letters_from_utf8(text, form)) continue;
            letters_lowercase(form);
            ok = library_enter_entry(list, form.c_str(), 1);
        }
    } catch (const std::bad_alloc&) {
        ok = 0;
    }
    std::fclose(f);
    return ok;
}

SuggestNotation suggest_notation_of(std::string_view text) {
    std::size_t command = 0;
    std::size_t utf8 = 0;
    std::size_t babel = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c >= 0xC3 && c <= 0xC5 && next >= 0x80 && next < 0xC0) {
            ++utf8;
        } else if (c == '\\' && next != 0 && std::strchr("\"'`^~", next) != nullptr) {
            ++command;
            ++i;
        } else if (c == '\\' && text.substr(i + 1, 2) == "ss") {
            ++command;
        } else if (c == '"' && next != 0 && std::strchr("aouAOUsz", next) != nullptr &&
                   (i == 0 || text[i - 1] != '\\')) {
            ++babel;
        }
    }
    if (utf8 > command && utf8 >= babel) return SuggestNotation::utf8;
    if (babel > command) return SuggestNotation::babel;
    return SuggestNotation::command;
}

int suggest_spell(std::string_view suggestion, SuggestCase c, SuggestNotation notation,
                  std::string& out) {
    try {
        out.clear();
        bool first = true;
        while (!suggestion.empty()) {
            const Unit u = unit_at(suggestion);
            const bool capital =
                c == SuggestCase::all_capitals || (c == SuggestCase::capital_first && first);
            if (u.form != nullptr) {
                const LetterForm* f = form_in_case(u.form->text, capital);
                write_form(f != nullptr ? f : u.form, notation, out);
                first = false;
            } else if (u.length > 1) {
                out += suggestion.substr(0, u.length);
            } else {
                char ch = suggestion[0];
                if (ch >= 'a' && ch <= 'z') {
                    if (capital) ch = static_cast<char>(ch - 'a' + 'A');
                    first = false;
                }
                out += ch;
            }
            suggestion.remove_prefix(u.length);
        }
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

}  // namespace spelvane
