// The protocol's framing: a message is a block of header lines (Content-Length, optionally
// Content-Type), an empty line and exactly that many bytes of JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace spelvane {

// The largest message body read; a longer one is passed over and answered as a parse error.
inline constexpr std::size_t protocol_body_limit = std::size_t{64} << 20;

enum class FrameStatus : std::int32_t {
    message,       // body holds the message's bytes
    end_of_input,  // the input ended before a header began
    bad_header,    // a header block without a valid Content-Length, a body over the limit, or an
                   // input that ended inside a message; what it held is passed over
};

// Reads the next message. Header lines may end with CR LF or LF alone; the names are read in
// any letter case.
FrameStatus protocol_read(std::FILE* in, std::string& body);

// Writes the body with its header and flushes the stream; 1, or 0 when the write failed.
int protocol_write(std::FILE* out, const std::string& body);

}  // namespace spelvane
