// Jobforge: copies a template into a DOS batch file and replaces its $ sequences by the whole
// name, drive, directory, base name and extension of the file name on the command line.
// Holds its own DOS text streams, so the batch file has CR LF line ends on every platform, and
// makes sure the batch file never replaces its own template.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "name_parts.h"

namespace {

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

void write_char(int c, std::FILE* out) {
    if (c == '\n') std::fputc(carriage_return, out);
    std::fputc(c, out);
}

void write_text(std::string_view text, std::FILE* out) {
    for (const char c : text) write_char(static_cast<unsigned char>(c), out);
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

void copy_template(TextIn& in, std::FILE* out, const char* name, const jobforge::NameParts& parts) {
    for (int c = read_char(in); c != EOF; c = read_char(in)) {
        if (c != '$') {
            write_char(c, out);
            continue;
        }
        c = read_char(in);
        if (c == EOF) break;  // a '$' that ends the template stands for nothing
        switch (c) {
            case 'F': write_text(name, out); break;
            case 'D': write_text(parts.drive, out); break;
            case 'P': write_text(parts.directory, out); break;
            case 'N': write_text(parts.base, out); break;
            case 'E': write_text(parts.extension, out); break;
            default: write_char(c, out); break;  // $$ too: the second '$' is the character
        }
    }
}

void print_help() {
    std::fputs("This is Jobforge, a program to create batch files,\n", stdout);
    std::fputs("Written by the Jobforge authors, 1997.\n\n", stdout);
    std::fputs("The syntax is:\n", stdout);
    std::fputs("jobforge <infofile> <batfile> <fname>\n\n", stdout);
    std::fputs("This program rewrites an infofile into a batfile.\n", stdout);
    std::fputs("Some two letter sequencies in the infofile have special meaning.\n", stdout);
    std::fputs("If they appear in the infofile they are rewriten in the batfile\n", stdout);
    std::fputs("by their subsitutes.\n", stdout);
    std::fputs("Here are these sequencies and their substitutes:\n\n", stdout);
    std::fputs("$F - full name    |\n", stdout);
    std::fputs("$D - drive letter |\n", stdout);
    std::fputs("$P - path name    | of the fname\n", stdout);
    std::fputs("$N - basename     |\n", stdout);
    std::fputs("$E - extension    |\n", stdout);
    std::fputs("$$ - single letter $\n\n", stdout);
    std::fputs("The infofile may be placed in a directory specified\n", stdout);
    std::fputs("by an environment variable QEDIT.\n", stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        print_help();
        return -1;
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
        std::fputs("could not open the infofile \n", stdout);
        return -2;
    }

    if (readable(template_file.file) == 0) {
        std::fputs("could not read the infofile \n", stdout);
        std::fclose(template_file.file);
        return -2;
    }
    // Compared with the file that opened, which may be the one in the QEDIT directory.
    if (names_open_file(batch_name, template_file.file) == 1) {
        std::printf("batfile %s is the infofile; aborting...\n", batch_name);
        std::fclose(template_file.file);
        return -1;
    }

    std::FILE* batch_file = open_text_out(batch_name);
    if (batch_file == nullptr) {
        std::fputs("could not open the batfile \n", stdout);
        std::fclose(template_file.file);
        return -2;
    }

    // Split only now: a name without parts leaves an empty batch file behind.
    jobforge::NameParts parts{};
    if (jobforge::name_parts_split(file_name, parts) == 0) {
        std::fputs("something's wrong, aborting... \n", stdout);
        std::fclose(batch_file);
        std::fclose(template_file.file);
        return -2;
    }

    copy_template(template_file, batch_file, file_name, parts);
    const bool template_read = std::ferror(template_file.file) == 0;
    std::fclose(template_file.file);
    const int written = close_text_out(batch_file);
    if (!template_read) {
        std::fputs("could not read the infofile \n", stdout);
        return -2;
    }
    if (written == 0) {
        std::fputs("could not write the batfile \n", stdout);
        return -2;
    }
    return 0;
}
