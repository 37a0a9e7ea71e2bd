// Word extraction: next_word with its word buffer and mode stack, the checks made before
// every step, and the text-level modes (ordinary text, blanks, other characters, comments).
#include <cassert>
#include <cstring>

#include "messages.h"
#include "parse_internal.h"
#include "report.h"

namespace spelvane {

static_assert(stack_overflow_at ==
              static_cast<std::int32_t>(std::tuple_size_v<decltype(Scanner::mode_stack)>) - 2);
static_assert(word_end <
              static_cast<std::int32_t>(std::tuple_size_v<decltype(Scanner::wortbuffer)>));

namespace {

bool is_blank(const Token& t) {
    return t.catcode == Catcode::space || t.catcode == Catcode::endofline;
}

// A word ends at a blank. The blanks are read here, before the word goes out, unless the
// character after them needs the blank mode's check or the blank mode would fill the stack:
// reading them changes nothing that the word's report uses, as its line is folded only when
// the next word is begun, and the stack is as the blank mode would leave it.
Step end_word_at_blank(Scanner& s) {
    if (s.mode < stack_overflow_at - 1) {
        // Mostly a single blank and a letter: the letter is read in one step, as the reader
        // reads a byte that is neither a newline nor ignored.
        const unsigned char c = s.text_pos < s.text_end ? s.text_buffer[s.text_pos] : newline;
        if (c != newline && s.catcodes[c].catcode == Catcode::letter) {
            ++s.text_pos;
            ++s.actkolnummer;
            s.actualtoken = s.catcodes[c];
        } else {
            consume_while(s, is_blank);
        }
        if (current_is(s, Catcode::end_of_file) || s.punctuation_check == 0 ||
            !is_one_of(s.punctuation_members, s.actualtoken.character)) {
            const Step step = end_word(s);
            // No word goes out: the next one begins now, as after the blank mode.
            if (step == Step::again && !current_is(s, Catcode::end_of_file)) fold(s);
            return step;
        }
    }
    push(s, Mode::space_mode);
    return end_word(s);
}

// A word that begins with an escape or an active character: until a run of letters gives it
// a column, it stands at this first byte.
void begin_word_without_letters(Scanner& s) {
    s.word_column = s.actkolnummer;
    s.letters_in_word = false;
    if (s.latex.skip_identifiers) latex_word_begins(s);
}

// What follows text when it is neither a letter nor a blank: kept apart from the letters and
// blanks of every word, which text mode deals with in its own few registers.
[[gnu::noinline]] Step text_mode_switch(Scanner& s) {
    switch (s.actualtoken.catcode) {
        case Catcode::escape:
            if (s.write_pos == word_start) begin_word_without_letters(s);
            s.escape_line = s.zeilennummer + s.zeilenoffset;
            s.escape_column = s.actkolnummer;
            push(s, Mode::escape_mode);
            append(s, s.actualtoken.character);
            consume(s);
            return Step::again;
        case Catcode::begingroup:
            push(s, Mode::text_mode);
            consume(s);
            return Step::again;
        case Catcode::endgroup:
            pop(s);
            if (s.languages.depth > s.mode) language_restore(s);
            consume(s);
            return Step::again;
        case Catcode::mathshift:
            if (s.latex.on && s.latex.skipped_math) {
                return latex_begin_math(s, MathOpener::dollar, s.zeilennummer + s.zeilenoffset,
                                        s.actkolnummer);
            }
            consume(s);
            return Step::again;
        case Catcode::other:
        case Catcode::alignmenttab: {
            const bool abbreviation = s.latex.on && latex_other_in_text(s);
            push(s, Mode::other_mode);
            // The letters of an abbreviation are no word to look up.
            if (abbreviation) {
                s.write_pos = word_start;
                s.letter_count = 0;
                return Step::again;
            }
            if (s.languages.on && s.actualtoken.character == '-') language_note_hyphen(s);
            return end_word(s);
        }
        case Catcode::endofline:
        case Catcode::space: return end_word_at_blank(s);
        case Catcode::active:
            if (s.write_pos == word_start) begin_word_without_letters(s);
            push(s, Mode::active_mode);
            return Step::again;
        case Catcode::comment: push(s, Mode::comment_mode); return Step::again;
        case Catcode::end_of_file:
            if (s.latex.on && latex_final_word(s)) return Step::word;
            return Step::end_of_text;
        case Catcode::letter:
        case Catcode::ignored: return Step::again;  // handled above; never read
    }
    return Step::again;
}

}  // namespace

// Ordinary text: letters build the word; the first non-letter decides what follows.
Step run_text_mode(Scanner& s) {
    if (current_is(s, Catcode::letter)) {
        if (s.write_pos == word_start) {
            s.word_column = s.actkolnummer;
            if (s.latex.skip_identifiers) {
                // Mostly a blank stands before the letter: latex_word_begins asks more only
                // after a digit, and finds no digit beside the word otherwise.
                const int before = s.text_pos >= 2 ? s.text_buffer[s.text_pos - 2] : -1;
                if (static_cast<unsigned>(before - '0') < 10) {
                    latex_word_begins(s);
                } else {
                    s.latex.digit_before = false;
                    s.latex.digit_after = false;
                }
            }
        }
        s.kolonnennummer = s.actkolnummer;
        s.letters_in_word = true;
    }
    while (current_is(s, Catcode::letter)) {
        if (word_is_full(s)) {  // this letter begins the next word
            terminate_word(s);
            return Step::word;
        }
        const auto at = take_letters<Overflow::stop>(s, s.wortbuffer.data(),
                                                     static_cast<std::size_t>(s.write_pos),
                                                     static_cast<std::size_t>(word_end));
        s.letter_count += static_cast<std::int32_t>(at) - s.write_pos;
        s.write_pos = static_cast<std::int32_t>(at);
        if (s.latex.on) latex_after_letters(s);
    }
    if (s.latex.on && s.latex.skip_links &&
        is_one_of(s.latex.link_followers, s.actualtoken.character) && latex_passes_link(s))
        return Step::again;
    if (s.latex.on && latex_opens_verbatim(s)) {
        return latex_begin_short_verb(s, s.zeilennummer + s.zeilenoffset, s.actkolnummer);
    }
    // A blank ends most words: asked first, in a branch of its own.
    if (current_is(s, Catcode::space) || current_is(s, Catcode::endofline))
        return end_word_at_blank(s);
    return text_mode_switch(s);
}

Step run_space_mode(Scanner& s) {
    consume_while(s, is_blank);
    if (current_is(s, Catcode::end_of_file)) return Step::end_of_text;
    fold(s);
    check_extra_space(s);
    pop(s);
    return Step::again;
}

Step run_other_mode(Scanner& s) {
    if (s.latex.on && s.actualtoken.character == ']' && latex_closes_bracket(s)) {
        return latex_close_bracket(s);
    }
    if (s.punctuation_check == 0 || !is_one_of(s.punctuation_members, s.actualtoken.character)) {
        consume(s);
        pop(s);
        return Step::again;
    }
    return punctuation_step(s);
}

Step run_comment_mode(Scanner& s) {
    if (s.latex.on && s.latex.off_on_comments) latex_comment_switch(s);
    consume_to(s, Catcode::endofline, MarkSet::comment_end);
    if (current_is(s, Catcode::end_of_file)) {
        if (s.latex.on && latex_final_word(s)) return Step::word;
        return Step::end_of_text;
    }
    // Another character made endofline ends the comment but is no line of the text.
    if (s.actualtoken.character == newline) fold(s);
    pop(s);
    consume(s);
    return Step::again;
}

namespace {

Step dispatch(Scanner& s) {
    const Mode top = s.mode_stack[static_cast<std::size_t>(s.mode)];
    // Text and blanks take turns with every word: asked first, in branches of their own,
    // which the processor foresees better than the jump of the switch.
    if (top == Mode::text_mode) return run_text_mode(s);
    if (top == Mode::space_mode) return run_space_mode(s);
    switch (top) {
        case Mode::text_mode: return run_text_mode(s);
        case Mode::escape_mode: return run_escape_mode(s);
        case Mode::begin_mode: return run_begin_mode(s);
        case Mode::space_mode: return run_space_mode(s);
        case Mode::other_mode: return run_other_mode(s);
        case Mode::skipped_env_mode: return run_skipped_env_mode(s);
        case Mode::comment_mode: return run_comment_mode(s);
        case Mode::active_mode: return run_active_mode(s);
        case Mode::end_mode: return run_end_mode(s);
        case Mode::argument_mode: return run_argument_mode(s);
        case Mode::math_mode: return run_math_mode(s);
        case Mode::bracket_mode: return run_bracket_mode(s);
        case Mode::between_mode: return run_between_mode(s);
        case Mode::language_mode: return run_language_mode(s);
    }
    return Step::again;
}

// The message names the position of the word last begun; the stack starts afresh.
void report_stack(Scanner& s, Message message) {
    fold(s);
    report_message(*s.report, s.outputfile, s.zeilennummer, s.kolonnennummer, message);
    reset_stack(s);
    if (s.languages.depth > s.mode) language_restore(s);
}

}  // namespace

std::size_t word_length(const Scanner& s) {
    const char* const word = s.wortbuffer.data() + word_start;
    if (s.words_may_hold_nul) return std::strlen(word);
    // Otherwise every word handed out ends at the write position.
    const auto length = static_cast<std::size_t>(s.write_pos - word_start);
    assert(std::strlen(word) == length);
    return length;
}

namespace {

// A word that a control character cut to nothing as a string (see word_length) is no word: it
// is dropped as a word of one letter is, and the next one begins as after a word handed out.
bool cut_to_nothing(Scanner& s) {
    if (!s.words_may_hold_nul || s.wortbuffer[static_cast<std::size_t>(word_start)] != '\0')
        return false;
    s.letter_count = 0;
    s.write_pos = word_start;
    fold(s);
    return true;
}

// A word about to go out: made of expansions alone, it stands at its first byte, as no run of
// letters gave it a column. False when the LaTeX layer drops it.
bool hand_out(Scanner& s) {
    if (!s.letters_in_word || (s.latex.on && s.latex.first_column))
        s.kolonnennummer = s.word_column;
    if (!s.latex.on ||
        !(s.latex.switched_off || s.latex.skip_uppercase || s.latex.skip_identifiers))
        return true;
    // Most words pass the LaTeX layer's quick look of their shape, asked here without a call.
    if (!s.words_may_hold_nul && !s.latex.switched_off && !s.latex.digit_before &&
        !s.latex.digit_after &&
        latex_plain_word(s.wortbuffer.data() + word_start,
                         static_cast<std::size_t>(s.write_pos - word_start)))
        return true;
    return !latex_drops_word(s);
}

}  // namespace

char* next_word(Scanner& s, int* new_sentence) {
    s.sentence_flag = new_sentence;
    s.letter_count = 0;
    s.write_pos = word_start;
    fold(s);
    // The word takes the language in force where it begins.
    s.languages.word = s.languages.current;
    s.languages.before_hyphen = false;
    for (;;) {
        // The four checks in two comparisons and one branch: a write position outside the
        // word's room, a top at either end of the stack.
        const bool word_out = static_cast<std::uint32_t>(s.write_pos - word_start) >=
                              static_cast<std::uint32_t>(max_word);
        const bool stack_out = static_cast<std::uint32_t>(s.mode - stack_bottom) >=
                               static_cast<std::uint32_t>(stack_overflow_at - stack_bottom);
        if (word_out | stack_out) {
            if (word_out) {
                if (s.write_pos < word_start) {
                    s.write_pos = word_start;
                    report_message(*s.report, stdout, s.zeilennummer, s.kolonnennummer,
                                   Message::word_underflow);
                }
                if (word_is_full(s)) {
                    report_message(*s.report, stdout, s.zeilennummer, s.kolonnennummer,
                                   Message::word_overflow);
                    s.wortbuffer[word_end] = '\0';
                    if (cut_to_nothing(s) || !hand_out(s)) continue;
                    return s.wortbuffer.data() + word_start;
                }
            }
            if (stack_out) {
                // The message texts stay byte for byte as they are.
                if (s.mode == stack_underflow_at) report_stack(s, Message::stack_underflow);
                if (s.mode >= stack_overflow_at) report_stack(s, Message::stack_overflow);
            }
        }
        switch (dispatch(s)) {
            case Step::again: break;
            case Step::word:
                if (cut_to_nothing(s) || !hand_out(s)) break;
                return s.wortbuffer.data() + word_start;
            case Step::end_of_text: return nullptr;
        }
    }
}

}  // namespace spelvane
