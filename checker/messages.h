// Every text that the checker and Jobforge print on the console, and every message of a report
// line, stands once in one table, by name; `say` prints a console text. A text is `fixed` when
// the programs' described behaviour gives it byte for byte, `own` when it is this project's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace spelvane {

enum class Message : std::int32_t {
    // The checker's console: banner, usage and progress.
    banner,
    usage,
    help,
    version,
    opened,
    closed,
    closed_line,
    dictionary_opened,
    start_parsing,
    merging,
    reorganizing,
    writing,
    writing_statistics,
    writing_image,
    // The command line.
    invalid_option,
    something_missing,
    check_and_merge,
    image_and_mode,
    // Files and memory.
    word_list_missing,
    word_list_unreadable,
    word_list_locked,
    word_list_unwritable,
    no_memory_for_list,
    no_memory_for_suggestions,
    text_missing,
    text_unreadable,
    report_file_missing,
    report_file_unwritable,
    report_unwritable_on_console,
    info_file_missing,
    dictionary_missing,
    dictionary_unasked,
    output_list_missing,
    report_over_text,
    output_list_over_text,
    report_over_input,
    output_list_over_input,
    merge_first_missing,
    merge_result_missing,
    merge_list_stops_early,
    merge_list_changed,
    list_copy_completed,
    image_missing,
    image_unwritable,
    image_over_list,
    statistics_missing,
    // The info file.
    invalid_command,
    invalid_entry,
    invalid_number,
    info_no_memory,
    info_word_too_long,
    // Report lines about the text.
    capital_expected,
    stack_underflow,
    stack_overflow,
    word_underflow,
    word_overflow,
    missing_space,
    extra_space,
    unknown_parameter,
    unclosed_environment,
    unclosed_argument,
    unclosed_math,
    input_not_found,
    // A document's own project.
    input_opened,
    project_line,
    project_lines_begin,
    no_word_lists,
    // Jobforge.
    jobforge_usage_head,
    jobforge_credit,
    jobforge_usage,
    template_missing,
    template_unreadable,
    batch_file_missing,
    batch_file_unwritable,
    batch_file_is_template,
    name_without_parts,
};

inline constexpr std::size_t message_count =
    static_cast<std::size_t>(Message::name_without_parts) + 1;

// Who gave the text: the described behaviour, byte for byte, or this project.
enum class Wording : std::int32_t { fixed, own };

// Where the text goes: printed on standard output or on the error stream, or the message of a
// report line ("line:column:message") on the report stream or on standard output.
enum class Where : std::int32_t { console, error_stream, report, console_line };

struct MessageEntry {
    Message message;
    const char* name;  // the enumerator's name
    const char* text;  // a printf format
    Wording wording;
    Where where;
    // The arguments that the format takes, one letter each in order: s a string, c a
    // character, v a string_view (printed as "%.*s"), z a size_t, l an int64_t.
    const char* arguments;
};

// In the order of Message.
extern const std::array<MessageEntry, message_count> message_table;

inline const MessageEntry& message_entry(Message m) {
    return message_table[static_cast<std::size_t>(m)];
}
inline const char* message_text(Message m) { return message_entry(m).text; }

// Print a console text (standard output or the error stream, as the table says) with its
// arguments; the overload must match the entry's arguments, which a debug build asserts.
void say(Message m);
void say(Message m, const char* s);
void say(Message m, const char* s1, const char* s2);
void say(Message m, const char* s, std::int64_t l);
void say(Message m, std::size_t z);
void say(Message m, std::string_view v, const char* s1, const char* s2);

}  // namespace spelvane
