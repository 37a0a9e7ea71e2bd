// The orthographic checks: a punctuation mark without a blank after it, a blank before a
// mark, and the sentence end that asks the driver to test the next word (check_first_char,
// with the character classes).
#include <algorithm>
#include <cstring>

#include "messages.h"
#include "parse_internal.h"
#include "report.h"

namespace spelvane {

void make_members(CharacterSet& members, const std::array<char, 256>& set) {
    members.fill(false);
    for (const char* p = set.data(); *p != '\0'; ++p) members[static_cast<unsigned char>(*p)] = true;
    members[0] = false;  // the set's terminator is no member
}

Step punctuation_step(Scanner& s) {
    const unsigned char mark = s.actualtoken.character;
    if (s.latex.on && latex_leads_a_word(s)) {
        consume(s);
        pop(s);
        return Step::again;
    }
    const bool abbreviated = s.latex.on && latex_in_abbreviation(s);
    consume(s);
    if (current_is(s, Catcode::end_of_file)) return Step::end_of_text;
    if (!abbreviated && is_one_of(s.sentenceend_members, mark) && !current_is_digit(s))
        *s.sentence_flag = 1;
    std::int64_t column = s.actkolnummer;
    const bool spaced =
        s.latex.on ? latex_spaced_after_mark(s, &column) : is_spacing(s.actualtoken);
    if (!spaced && !abbreviated) {
        report_line(*s.report, s.outputfile, s.zeilennummer, column,
                    message_text(Message::missing_space), mark);
    }
    pop(s);
    return Step::again;
}

void check_extra_space(Scanner& s) {
    if (s.punctuation_check != 0 && is_one_of(s.punctuation_members, s.actualtoken.character) &&
        !(s.latex.on && latex_pardons_extra_space(s))) {
        report_line(*s.report, s.outputfile, s.zeilennummer, s.actkolnummer,
                    message_text(Message::extra_space), s.actualtoken.character);
    }
}

}  // namespace spelvane
