// Jobforge: copies a template into a DOS batch file and replaces its $ sequences by the whole
// name, drive, directory, base name and extension of the file name on the command line.
// Holds its own DOS text streams, so the batch file has CR LF line ends on every platform,
// makes sure the batch file never replaces its own template, and stops at the first write
// that fails.
#include "jobforge.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "messages.h"
#include "name_parts.h"
#include "status.h"

namespace jobforge {
namespace {

using spelvane::Message;
using spelvane::say;
using spelvane::Status;

// DOS habits: the directory separator of joined names and text-mode streams. The files are
// opened in binary mode and translated here, so a Unix build writes the same bytes as DOS.
#ifdef _WIN32
constexpr char directory_separator = '\\';
#else
constexpr char directory_separator = '/';
#endif

constexpr int carriage_return = '\r';
constexpr int ctrl_z = 26;

struct TextIn {
    std::FILE* file;
    int ended;  // a Ctrl-Z was met: nothing after it belongs to the text
};

std::FILE* open_text_in(const char* name) { return std::fopen(name, "rb"); }

std::FILE* open_text_out(const char* name) { return std::fopen(name, "wb"); }

// 1 when every character written reached the file, else 0; the stream is closed either way.
int close_text_out(std::FILE* out) {
    const bool flushed = std::fflush(out) == 0 && std::ferror(out) == 0;
    return std::fclose(out) == 0 && flushed ? 1 : 0;
}

// 1 when the stream gives its first character or ends at once; 0 on a read error, as a
// directory gives one. Nothing is consumed.
int readable(std::FILE* in) {
    const int c = std::getc(in);
    if (c == EOF) return std::ferror(in) == 0 ? 1 : 0;
    std::ungetc(c, in);
    return 1;
}

// 1 when name stands for the file open as in, also through a link or a second hard link.
int names_open_file(const char* name, std::FILE* in) {
    struct stat named;
    struct stat opened;
    if (::stat(name, &named) != 0 || ::fstat(::fileno(in), &opened) != 0) return 0;
    return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino ? 1 : 0;
}

// The next character with carriage returns dropped, or EOF at the end or at a Ctrl-Z.
int read_char(TextIn& in) {
    if (in.ended) return EOF;
    int c = std::fgetc(in.file);
    while (c == carriage_return) c = std::fgetc(in.file);
    if (c == ctrl_z) in.ended = 1;
    return in.ended ? EOF : c;
}

// 1 when the character went into the stream, else 0.
int write_char(int c, std::FILE* out) {
    if (c == '\n' && std::fputc(carriage_return, out) == EOF) return 0;
    return std::fputc(c, out) == EOF ? 0 : 1;
}

int write_text(std::string_view text, std::FILE* out) {
    for (const char c : text)
        if (write_char(static_cast<unsigned char>(c), out) == 0) return 0;
    return 1;
}

// The template in the QEDIT directory, or nullptr when the joined name cannot be built.
std::FILE* open_in_directory(const char* directory, const char* name) {
    try {
        std::string joined = directory;
        joined += directory_separator;
        joined += name;
        return open_text_in(joined.c_str());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Copies until the template ends or a write fails: a template without end (a device) must
// not run on after the batch file can take nothing more. 1 when every write went in.
int copy_template(TextIn& in, std::FILE* out, const char* name, const NameParts& parts) {
    for (int c = read_char(in); c != EOF; c = read_char(in)) {
        int written = 1;
        if (c != '$') {
            written = write_char(c, out);
        } else {
            c = read_char(in);
            if (c == EOF) break;  // a '$' that ends the template stands for nothing
            switch (c) {
                case 'F': written = write_text(name, out); break;
                case 'D': written = write_text(parts.drive, out); break;
                case 'P': written = write_text(parts.directory, out); break;
                case 'N': written = write_text(parts.base, out); break;
                case 'E': written = write_text(parts.extension, out); break;
                default: written = write_char(c, out); break;  // $$ too: the second '$'
            }
        }
        if (written == 0) return 0;
    }
    return 1;
}

void print_help() {
    say(Message::jobforge_usage_head);
    say(Message::jobforge_credit);
    say(Message::jobforge_usage);
}

}  // namespace

int jobforge_run(int argc, char* argv[]) {
    if (argc != 4) {
        print_help();
        return Status::command_line_error;
    }
    const char* template_name = argv[1];
    const char* batch_name = argv[2];
    const char* file_name = argv[3];
    const char* qedit = std::getenv("QEDIT");

    TextIn template_file{open_text_in(template_name), 0};
    // An empty QEDIT names no directory; joined, it would point at the root.
    if (template_file.file == nullptr && qedit != nullptr && *qedit != '\0') {
        template_file.file = open_in_directory(qedit, template_name);
    }
    if (template_file.file == nullptr) {
        say(Message::template_missing);
        return Status::file_error;
    }

    if (readable(template_file.file) == 0) {
        say(Message::template_unreadable);
        std::fclose(template_file.file);
        return Status::file_error;
    }
    // Compared with the file that opened, which may be the one in the QEDIT directory.
    if (names_open_file(batch_name, template_file.file) == 1) {
        say(Message::batch_file_is_template, batch_name);
        std::fclose(template_file.file);
        return Status::command_line_error;
    }

    std::FILE* batch_file = open_text_out(batch_name);
    if (batch_file == nullptr) {
        say(Message::batch_file_missing);
        std::fclose(template_file.file);
        return Status::file_error;
    }

    // Split only now: a name without parts leaves an empty batch file behind.
    NameParts parts{};
    if (name_parts_split(file_name, parts) == 0) {
        say(Message::name_without_parts);
        std::fclose(batch_file);
        std::fclose(template_file.file);
        return Status::file_error;
    }

    const int copied = copy_template(template_file, batch_file, file_name, parts);
    const bool template_read = std::ferror(template_file.file) == 0;
    std::fclose(template_file.file);
    const int written = close_text_out(batch_file);
    if (!template_read) {
        say(Message::template_unreadable);
        return Status::file_error;
    }
    if (copied == 0 || written == 0) {
        say(Message::batch_file_unwritable);
        return Status::file_error;
    }
    return Status::success;
}

}  // namespace jobforge
