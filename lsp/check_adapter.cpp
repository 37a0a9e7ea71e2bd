// The language server's one boundary with the checker: the word lists loaded once into a list
// image, the text of a document handed to the real check run through files in memory, its
// report read back, and a word merged into the personal list by the real merge run.
#include "check_adapter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace spelvane {
namespace {

constexpr std::int32_t small_block_size = 1024;

int memory_file(const char* name) { return ::memfd_create(name, MFD_CLOEXEC); }

std::string fd_name(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Every byte of the file behind the descriptor, from its start.
bool read_all(int fd, std::string& out) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n =
            ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return true;
}

bool replace_all(int fd, std::string_view bytes) {
    if (::ftruncate(fd, 0) != 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The checker prints its progress on standard output, which is the protocol's stream in a
// language server: while it works, standard output goes into the console file instead.
struct Console {
    CheckLists& lists;
    int saved;
};

Console console_begin(CheckLists& lists) {
    std::fflush(stdout);
    if (lists.console_fd >= 0) {
        (void)::ftruncate(lists.console_fd, 0);
        (void)::lseek(lists.console_fd, 0, SEEK_SET);
    }
    const int saved = lists.console_fd >= 0 ? ::dup(STDOUT_FILENO) : -1;
    if (saved >= 0) ::dup2(lists.console_fd, STDOUT_FILENO);
    return {lists, saved};
}

void console_end(Console& c) {
    std::fflush(stdout);
    if (c.saved < 0) return;
    ::dup2(c.saved, STDOUT_FILENO);
    ::close(c.saved);
    if (!read_all(c.lists.console_fd, c.lists.console)) c.lists.console.clear();
}

// The last line that the checker printed, without the progress in front of it: the message
// of a failure.
std::string last_console_line(const std::string& console) {
    std::string text = console;
    // Blanks and control characters (the info file's message ends with a backspace) go.
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
    const std::size_t line = text.rfind('\n');
    if (line != std::string::npos) text.erase(0, line + 1);
    // The progress of opened files, "(name", stands in front on the same line.
    if (const std::size_t found = text.find("could not"); found != std::string::npos) {
        text.erase(0, found);
    }
    return text;
}

// A run with only the places where files are found.
Run finder(const CheckSettings& s) {
    return Run{
        .main_list = nullptr,
        .info_name = s.info,
        .text_name = nullptr,
        .report_name = nullptr,
        .list_name = std::string(),
        .spell = s.spell.empty() ? nullptr : s.spell.c_str(),
        .share = s.share,
    };
}

// The name under which the checker finds a word list: as named, in SPELL, in the share
// directory; as named when none exists.
std::string found_name(const CheckSettings& s, const std::string& name) {
    if (::access(name.c_str(), F_OK) == 0) return name;
    if (!s.spell.empty()) {
        std::string in_spell = files_join(s.spell, name);
        if (::access(in_spell.c_str(), F_OK) == 0) return in_spell;
    }
    if (!s.share.empty()) {
        std::string in_share = files_join(s.share, name);
        if (::access(in_share.c_str(), F_OK) == 0) return in_share;
    }
    return name;
}

// 1 when the file begins as a list image.
int is_image_file(const std::string& name) {
    std::FILE* f = files_open(name.c_str());
    if (f == nullptr) return 0;
    char head[sizeof image_magic] = {};
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n == sizeof head && std::memcmp(head, image_magic, sizeof head) == 0 ? 1 : 0;
}

CheckStatus fail(std::string* message, std::string text, CheckStatus status) {
    if (message != nullptr) *message = std::move(text);
    return status;
}

// The word lists read into one list, made one image; a lone image is taken as it is.
CheckStatus load_known(CheckLists& lists, std::string* message) {
    const CheckSettings& s = lists.settings;
    const Run run = finder(s);
    Library* all = library_create(list_block_size);
    if (all == nullptr)
        return fail(message, "out of memory for the word lists", CheckStatus::no_memory);
    struct DeleteList {
        Library*& lib;
        ~DeleteList() { library_delete(lib); }
    } delete_all{all};
    for (const std::string& name : s.word_lists) {
        std::FILE* f = driver_open_through_spell(run, name.c_str(), Opening::plain);
        if (f == nullptr) {
            return fail(message, "could not open word list " + name, CheckStatus::file_error);
        }
        ListImage* opened = nullptr;
        const ImageOpening opening = library_image_open(f, &opened);
        std::unique_ptr<ListImage, ImageRelease> image(opened);
        bool read = true;
        if (opening == ImageOpening::image) {
            if (s.word_lists.size() == 1) {
                std::fclose(f);
                lists.image = std::move(image);
                return CheckStatus::ok;
            }
            read = library_image_enter(image.get(), all) == 1;
        } else if (opening == ImageOpening::damaged) {
            read = false;
        } else if (opening == ImageOpening::not_image) {
            read = library_read(all, f) == 1;
        }
        read = read && std::ferror(f) == 0;
        std::fclose(f);
        if (!read)
            return fail(message, "could not read word list " + name, CheckStatus::file_error);
    }
    // The image lies in a file in memory, which its mapping keeps alive.
    const int fd = memory_file("spelvane-known-words");
    if (fd < 0)
        return fail(message, "could not make the image of the word lists", CheckStatus::file_error);
    std::FILE* f = ::fdopen(fd, "w+");
    if (f == nullptr) {
        ::close(fd);
        return fail(message, "could not make the image of the word lists", CheckStatus::file_error);
    }
    ListImage* opened = nullptr;
    const bool made = library_image_write(all, f) == 1 && std::fflush(f) == 0 &&
                      std::ferror(f) == 0 && std::fseek(f, 0, SEEK_SET) == 0 &&
                      library_image_open(f, &opened) == ImageOpening::image;
    std::fclose(f);
    lists.image.reset(opened);
    if (!made)
        return fail(message, "could not make the image of the word lists", CheckStatus::no_memory);
    return CheckStatus::ok;
}

// Reads the personal list again; a list that does not exist yet has no words.
CheckStatus load_personal(CheckLists& lists, std::string* message) {
    library_delete(lists.personal);
    lists.personal = nullptr;
    if (lists.personal_path.empty()) return CheckStatus::ok;
    std::FILE* f = files_open_readable(lists.personal_path.c_str());
    if (f == nullptr) return CheckStatus::ok;
    lists.personal = library_create(list_block_size);
    const bool read = lists.personal != nullptr && library_read(lists.personal, f) == 1;
    std::fclose(f);
    if (!read) {
        return fail(message, "could not read word list " + lists.personal_path,
                    CheckStatus::file_error);
    }
    return CheckStatus::ok;
}

bool parse_number(std::string_view& rest, std::int64_t* value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < rest.size() && rest[i] == '-') {
        negative = true;
        ++i;
    }
    std::int64_t v = 0;
    const std::size_t digits = i;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && v < (std::int64_t{1} << 56)) {
        v = v * 10 + (rest[i] - '0');
        ++i;
    }
    if (i == digits || i >= rest.size() || rest[i] != ':') return false;
    *value = negative ? -v : v;
    rest.remove_prefix(i + 1);
    return true;
}

}  // namespace

CheckLists adapter_empty() {
    return CheckLists{
        .settings = {},
        .image = nullptr,
        .personal = nullptr,
        .personal_path = std::string(),
        .text_fd = -1,
        .report_fd = -1,
        .console_fd = -1,
        .text_name = std::string(),
        .report_name = std::string(),
        .console = std::string(),
    };
}

void adapter_release(CheckLists& lists) {
    lists.image.reset();
    library_delete(lists.personal);
    lists.personal = nullptr;
    for (int* fd : {&lists.text_fd, &lists.report_fd, &lists.console_fd}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

CheckStatus adapter_load(CheckLists& lists, const CheckSettings& settings, std::string* message) {
    adapter_release(lists);
    try {
        lists.settings = settings;
        lists.text_fd = memory_file("spelvane-text");
        lists.report_fd = memory_file("spelvane-report");
        lists.console_fd = memory_file("spelvane-console");
        if (lists.text_fd < 0 || lists.report_fd < 0 || lists.console_fd < 0) {
            adapter_release(lists);
            return fail(message, "could not make the files of a check", CheckStatus::file_error);
        }
        lists.text_name = fd_name(lists.text_fd);
        lists.report_name = fd_name(lists.report_fd);
        CheckStatus status = load_known(lists, message);
        if (status == CheckStatus::ok) {
            lists.personal_path = !settings.personal_list.empty() ? settings.personal_list
                                  : settings.word_lists.empty()
                                      ? std::string()
                                      : found_name(settings, settings.word_lists.front());
            status = load_personal(lists, message);
        }
        if (status != CheckStatus::ok) adapter_release(lists);
        return status;
    } catch (const std::bad_alloc&) {
        adapter_release(lists);
        return fail(message, "out of memory for the word lists", CheckStatus::no_memory);
    }
}

int adapter_is_word_line(std::string_view message) {
    // Every message of the scanner has a blank; a word never has one.
    return message.find(' ') == std::string_view::npos ? 1 : 0;
}

CheckStatus adapter_check(CheckLists& lists, std::string_view text, std::vector<ReportLine>& out,
                          std::string* message) {
    out.clear();
    if (lists.text_fd < 0)
        return fail(message, "the word lists are not loaded", CheckStatus::file_error);
    if (!replace_all(lists.text_fd, text) || ::ftruncate(lists.report_fd, 0) != 0) {
        return fail(message, "could not hand the text to the checker", CheckStatus::file_error);
    }
    const CheckSettings& s = lists.settings;
    Options options = default_options;
    options.checking = true;
    options.newlibcreate = false;
    options.punctuation_check = s.punctuation;
    options.first_checking = s.capitals;
    options.case_sensitive = s.case_sensitive;
    options.looked_up_forms = true;  // the findings are placed and suggested in that form
    Run run = finder(s);
    run.text_name = lists.text_name.c_str();
    run.report_name = lists.report_name.c_str();
    // The run deletes its main word list: it gets an empty one, and asks the image.
    run.main_list = library_create(small_block_size);
    if (run.main_list == nullptr) return fail(message, "out of memory", CheckStatus::no_memory);
    run.image = std::move(lists.image);
    Console console = console_begin(lists);
    const int status = check_run(options, run);
    console_end(console);
    lists.image = std::move(run.image);
    library_delete(run.main_list);
    if (status == Status::info_file_error) {
        return fail(message, last_console_line(lists.console), CheckStatus::info_file_error);
    }
    if (status != Status::success) {
        return fail(message, last_console_line(lists.console), CheckStatus::file_error);
    }
    std::string report;
    if (!read_all(lists.report_fd, report)) {
        return fail(message, "could not read the report", CheckStatus::file_error);
    }
    std::string_view rest(report);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        ReportLine r{0, 0, std::string()};
        if (!parse_number(line, &r.line) || !parse_number(line, &r.column)) continue;
        r.message.assign(line);
        if (adapter_is_word_line(r.message) == 1 && lists.personal != nullptr &&
            library_find_entry(lists.personal, r.message.c_str()) == 1) {
            continue;
        }
        out.push_back(std::move(r));
    }
    return CheckStatus::ok;
}

CheckStatus adapter_add_word(CheckLists& lists, const char* word, std::string* message) {
    const std::string& path = lists.personal_path;
    if (path.empty()) return fail(message, "no personal word list is set", CheckStatus::file_error);
    if (is_image_file(path) == 1) {
        return fail(message, "the personal list " + path + " is a list image; nothing added",
                    CheckStatus::file_error);
    }
    // A list that does not exist yet begins empty; one made meanwhile by another run is kept.
    const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (made >= 0) ::close(made);
    Options options = default_options;
    options.merging = true;
    Run run{
        .main_list = library_create(small_block_size),
        .info_name = std::string(),
        .text_name = path.c_str(),
        .report_name = nullptr,
        .list_name = path,
        .spell = nullptr,
    };
    if (run.main_list == nullptr || library_enter_entry(run.main_list, word, 1) == 0) {
        library_delete(run.main_list);
        return fail(message, "out of memory", CheckStatus::no_memory);
    }
    Console console = console_begin(lists);
    const int status = merge_run(options, run);
    console_end(console);
    library_delete(run.main_list);
    if (status != Status::success) {
        const std::string said = last_console_line(lists.console);
        const bool locked = said.find("could not lock") != std::string::npos;
        return fail(message, said, locked ? CheckStatus::list_locked : CheckStatus::file_error);
    }
    return load_personal(lists, message);
}

}  // namespace spelvane
