// Word extraction: next_word with its word buffer and mode stack, the checks made before
// every step, and the text-level modes (ordinary text, blanks, other characters, comments).
#include <cassert>
#include <cstring>

#include "parse_internal.h"
#include "report.h"

namespace spelvane {

std::array<Mode, 101> mode_stack{};
std::int32_t mode = stack_bottom;
std::array<char, 1024> wortbuffer{};
std::int32_t write_pos = word_start;
std::int32_t letter_count = 0;
int* sentence_flag = nullptr;

static_assert(stack_overflow_at == static_cast<std::int32_t>(std::tuple_size_v<decltype(mode_stack)>) - 2);
static_assert(word_end < static_cast<std::int32_t>(std::tuple_size_v<decltype(wortbuffer)>));

namespace {

bool is_blank(const Token& t) {
    return t.catcode == Catcode::space || t.catcode == Catcode::endofline;
}

// A word ends at a blank. The blanks are read here, before the word goes out, unless the
// character after them needs the blank mode's check or the blank mode would fill the stack:
// reading them changes nothing that the word's report uses, as its line is folded only when
// the next word is begun, and the stack is as the blank mode would leave it.
Step end_word_at_blank() {
    if (mode < stack_overflow_at - 1) {
        consume_while(is_blank);
        if (current_is(Catcode::end_of_file) || punctuation_check == 0 ||
            !is_one_of(punctuation_members, actualtoken.character)) {
            const Step step = end_word();
            // No word goes out: the next one begins now, as after the blank mode.
            if (step == Step::again && !current_is(Catcode::end_of_file)) fold();
            return step;
        }
    }
    push(Mode::space_mode);
    return end_word();
}

}  // namespace

// Ordinary text: letters build the word; the first non-letter decides what follows.
Step run_text_mode() {
    if (current_is(Catcode::letter)) kolonnennummer = actkolnummer;
    while (current_is(Catcode::letter)) {
        if (word_is_full()) {  // this letter begins the next word
            terminate_word();
            return Step::word;
        }
        // The run is taken straight from the reader's buffer, in locals that the stores into
        // the word cannot alias. A letter is never a newline or a Ctrl-Z, so each byte of the
        // run is one column and one copy of its table entry, as the reader would make it.
        char* const word = wortbuffer.data();
        std::int32_t pos = write_pos;
        std::int32_t count = letter_count;
        std::int64_t column = actkolnummer;
        std::size_t next = text_pos;
        const std::size_t end = text_end;
        word[pos++] = static_cast<char>(actualtoken.character);
        ++count;
        for (;;) {
            // Sixteen bytes at a time while they are plain letters and have room in the word;
            // the byte after them goes the way of every other one.
            if (letter_ranges.count != 0 && next + 16 <= end && pos + 16 <= word_end) {
                const std::size_t n = plain_letters_in_16(text_buffer.data() + next);
                std::memcpy(word + pos, text_buffer.data() + next, 16);
                const auto run = static_cast<std::int32_t>(n);
                pos += run;
                count += run;
                column += run;
                next += n;
                if (n == 16) continue;
            }
            if (pos >= word_end || next == end) break;
            const CatcodeEntry entry = catcodes[text_buffer[next]];
            if (entry.catcode != Catcode::letter) break;
            ++next;
            ++column;
            word[pos++] = static_cast<char>(entry.character);
            ++count;
        }
        write_pos = pos;
        letter_count = count;
        actkolnummer = column;
        text_pos = next;
        consume();
        // A character between two letters that belongs to the word, as the apostrophe of
        // "doesn't": the run goes on through it.
        if (is_one_of(inner_letter_members, actualtoken.character) && !current_is(Catcode::letter) &&
            is_letter_at(1)) {
            append(actualtoken.character);
            consume();
        }
    }
    // A short verbatim character opens its run whatever its category.
    if (is_one_of(short_verb_members, actualtoken.character) && !current_is(Catcode::letter)) {
        return begin_short_verb(zeilennummer + zeilenoffset, actkolnummer);
    }
    // A blank ends most words: asked first, in a branch of its own.
    if (current_is(Catcode::space) || current_is(Catcode::endofline)) return end_word_at_blank();
    switch (actualtoken.catcode) {
        case Catcode::escape:
            escape_line = zeilennummer + zeilenoffset;
            escape_column = actkolnummer;
            push(Mode::escape_mode);
            append(actualtoken.character);
            consume();
            return Step::again;
        case Catcode::begingroup:
            push(Mode::text_mode);
            consume();
            return Step::again;
        case Catcode::endgroup:
            pop();
            consume();
            return Step::again;
        case Catcode::mathshift:
            if (skipped_math) {
                return begin_math(MathOpener::dollar, zeilennummer + zeilenoffset, actkolnummer);
            }
            consume();
            return Step::again;
        case Catcode::other:
        case Catcode::alignmenttab:
            if (is_one_of(no_capital_characters, actualtoken.character)) *sentence_flag = 0;
            push(Mode::other_mode);
            // The letters of an abbreviation are no word to look up.
            if (is_one_of(abbreviation_marks, actualtoken.character) &&
                abbreviation_here() == Abbreviation::word) {
                write_pos = word_start;
                letter_count = 0;
                return Step::again;
            }
            return end_word();
        case Catcode::endofline:
        case Catcode::space: return end_word_at_blank();
        case Catcode::active: push(Mode::active_mode); return Step::again;
        case Catcode::comment: push(Mode::comment_mode); return Step::again;
        case Catcode::end_of_file: return Step::end_of_text;
        case Catcode::letter:
        case Catcode::ignored: return Step::again;  // handled above; never read
    }
    return Step::again;
}

Step run_space_mode() {
    consume_while(is_blank);
    if (current_is(Catcode::end_of_file)) return Step::end_of_text;
    fold();
    check_extra_space();
    pop();
    return Step::again;
}

Step run_other_mode() {
    if (actualtoken.character == ']' && closes_bracket()) return close_bracket();
    if (punctuation_check == 0 || !is_one_of(punctuation_members, actualtoken.character)) {
        consume();
        pop();
        return Step::again;
    }
    return punctuation_step();
}

Step run_comment_mode() {
    consume_to(Catcode::endofline, comment_stops);
    if (current_is(Catcode::end_of_file)) return Step::end_of_text;
    // Another character made endofline ends the comment but is no line of the text.
    if (actualtoken.character == newline) fold();
    pop();
    consume();
    return Step::again;
}

namespace {

Step dispatch() {
    const Mode top = mode_stack[static_cast<std::size_t>(mode)];
    // Text and blanks take turns with every word: asked first, in branches of their own,
    // which the processor foresees better than the jump of the switch.
    if (top == Mode::text_mode) return run_text_mode();
    if (top == Mode::space_mode) return run_space_mode();
    switch (top) {
        case Mode::text_mode: return run_text_mode();
        case Mode::escape_mode: return run_escape_mode();
        case Mode::begin_mode: return run_begin_mode();
        case Mode::space_mode: return run_space_mode();
        case Mode::other_mode: return run_other_mode();
        case Mode::skipped_env_mode: return run_skipped_env_mode();
        case Mode::comment_mode: return run_comment_mode();
        case Mode::active_mode: return run_active_mode();
        case Mode::end_mode: return run_end_mode();
        case Mode::argument_mode: return run_argument_mode();
        case Mode::math_mode: return run_math_mode();
        case Mode::bracket_mode: return run_bracket_mode();
        case Mode::between_mode: return run_between_mode();
    }
    return Step::again;
}

// The message names the position of the word last begun; the stack starts afresh.
void report_stack(const char* message) {
    fold();
    report_line(outputfile, zeilennummer, kolonnennummer, "%s", message);
    reset_stack();
}

}  // namespace

bool words_may_hold_nul = false;

std::size_t word_length() {
    const char* const word = wortbuffer.data() + word_start;
    if (words_may_hold_nul) return std::strlen(word);
    // Otherwise every word handed out ends at the write position.
    const auto length = static_cast<std::size_t>(write_pos - word_start);
    assert(std::strlen(word) == length);
    return length;
}

namespace {

// A word that a control character cut to nothing as a string (see word_length) is no word: it
// is dropped as a word of one letter is, and the next one begins as after a word handed out.
bool cut_to_nothing() {
    if (!words_may_hold_nul || wortbuffer[static_cast<std::size_t>(word_start)] != '\0')
        return false;
    letter_count = 0;
    write_pos = word_start;
    fold();
    return true;
}

}  // namespace

char* next_word(int* new_sentence) {
    sentence_flag = new_sentence;
    letter_count = 0;
    write_pos = word_start;
    fold();
    for (;;) {
        // The four checks in two comparisons and one branch: a write position outside the
        // word's room, a top at either end of the stack.
        const bool word_out = static_cast<std::uint32_t>(write_pos - word_start) >=
                              static_cast<std::uint32_t>(max_word);
        const bool stack_out = static_cast<std::uint32_t>(mode - stack_bottom) >=
                               static_cast<std::uint32_t>(stack_overflow_at - stack_bottom);
        if (word_out | stack_out) {
            if (word_out) {
                if (write_pos < word_start) {
                    write_pos = word_start;
                    // Console lines; their texts stay byte for byte as they are.
                    report_line(stdout, zeilennummer, kolonnennummer, "wortunderflow");
                }
                if (word_is_full()) {
                    report_line(stdout, zeilennummer, kolonnennummer, "wortoverflow");
                    wortbuffer[word_end] = '\0';
                    if (cut_to_nothing()) continue;
                    return wortbuffer.data() + word_start;
                }
            }
            if (stack_out) {
                // The message texts stay byte for byte as they are.
                if (mode == stack_underflow_at) report_stack("stack underflow");
                if (mode >= stack_overflow_at) report_stack("stack overflow");
            }
        }
        switch (dispatch()) {
            case Step::again: break;
            case Step::word:
                if (cut_to_nothing()) break;
                return wortbuffer.data() + word_start;
            case Step::end_of_text: return nullptr;
        }
    }
}

}  // namespace spelvane
