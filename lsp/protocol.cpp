// The framing of the protocol on a byte stream: header lines, an empty line, the body.
#include "protocol.h"

#include <cctype>
#include <cstring>

namespace spelvane {
namespace {

constexpr std::size_t header_line_limit = 8192;

// One header line without its line end; false at the end of the input before any byte. A
// line longer than the limit is read to its end and marked too long.
bool read_line(std::FILE* in, std::string& line, bool* too_long) {
    line.clear();
    *too_long = false;
    int c = 0;
    bool any = false;
    while ((c = std::getc(in)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line.size() < header_line_limit) {
            line.push_back(static_cast<char>(c));
        } else {
            *too_long = true;
        }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

bool same_name(const std::string& line, std::size_t colon, const char* name) {
    if (colon != std::strlen(name)) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
    }
    return true;
}

}  // namespace

FrameStatus protocol_read(std::FILE* in, std::string& body) {
    body.clear();
    std::string line;
    bool too_long = false;
    bool any_header = false;
    bool bad = false;
    long long length = -1;
    for (;;) {
        if (!read_line(in, line, &too_long)) {
            return any_header ? FrameStatus::bad_header : FrameStatus::end_of_input;
        }
        if (line.empty() && !too_long) {
            if (any_header) break;
            continue;  // blank lines between messages are passed over
        }
        any_header = true;
        const std::size_t colon = line.find(':');
        if (too_long || colon == std::string::npos) {
            bad = true;
            continue;
        }
        if (same_name(line, colon, "content-length")) {
            std::size_t i = colon + 1;
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            long long n = 0;
            const std::size_t digits = i;
            while (i < line.size() && line[i] >= '0' && line[i] <= '9' && n <= (1LL << 40)) {
                n = n * 10 + (line[i] - '0');
                ++i;
            }
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            if (i == digits || i != line.size()) {
                bad = true;
            } else {
                length = n;
            }
        }
    }
    if (bad || length < 0) return FrameStatus::bad_header;
    const auto size = static_cast<std::size_t>(length);
    if (size > protocol_body_limit) {
        for (std::size_t i = 0; i < size; ++i)
            if (std::getc(in) == EOF) break;
        return FrameStatus::bad_header;
    }
    body.resize(size);
    if (std::fread(body.data(), 1, size, in) != size) return FrameStatus::bad_header;
    return FrameStatus::message;
}

int protocol_write(std::FILE* out, const std::string& body) {
    if (std::fprintf(out, "Content-Length: %zu\r\n\r\n", body.size()) < 0) return 0;
    if (std::fwrite(body.data(), 1, body.size(), out) != body.size()) return 0;
    return std::fflush(out) == 0 ? 1 : 0;
}

}  // namespace spelvane
