// The language server: positions in both encodings, the framing, the whole word of a report
// line, and a scripted client driving the real server (initialize, the document
// notifications, code actions, the command, every kind of bad input).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "document.h"
#include "findings.h"
#include "letters.h"
#include "protocol.h"
#include "server.h"
#include "test_util.h"

namespace {

using json = nlohmann::json;
using spelvane::Document;
using spelvane::LspPosition;
using spelvane::PositionEncoding;
using spelvane::PositionStatus;
using test_util::Folder;
using test_util::read_file;
using test_util::write_file;

// The text is taken by value and moved on. Going through document_set_text, rather than filling
// the struct by hand, also builds the line table (line_starts) that the position functions work
// with.
Document document_of(std::string text) {
    Document d{};
    spelvane::document_set_text(d, std::move(text));
    return d;
}

TEST(LspDocument, PositionsCountBytesOrUtf16UnitsAfterTabsAndLettersBeyondAscii) {
    // "\tä😀x": a tab, a letter of two bytes, a character of four bytes (two UTF-16 units).
    const Document d = document_of("ab\n\t\xc3\xa4\xf0\x9f\x98\x80x\r\nlast");
    struct Case {
        std::size_t offset;
        LspPosition utf8;
        LspPosition utf16;
    };
    const Case cases[] = {
        {0, {0, 0}, {0, 0}},   // a
        {3, {1, 0}, {1, 0}},   // the tab
        {4, {1, 1}, {1, 1}},   // ä
        {6, {1, 3}, {1, 2}},   // the four-byte character
        {10, {1, 7}, {1, 4}},  // x
        {11, {1, 8}, {1, 5}},  // the carriage return ends the line's content
        {13, {2, 0}, {2, 0}},  // "last"
        {17, {2, 4}, {2, 4}},  // the end of the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // The same offset is checked both ways in both encodings: offset to position, then the
        // expected position back to the offset. An error in one direction can't be hidden by a
        // matching error in the other.
        for (const auto& [encoding, position] : {std::pair{PositionEncoding::utf8, c.utf8},
                                                 std::pair{PositionEncoding::utf16, c.utf16}}) {
            const LspPosition p = spelvane::document_position(d, c.offset, encoding);
            EXPECT_EQ(position.line, p.line);
            EXPECT_EQ(position.character, p.character);
            // No row expects 99, so a call that returns ok without storing an offset is noticed.
            std::size_t offset = 99;
            ASSERT_EQ(PositionStatus::ok,
                      spelvane::document_offset(d, position, encoding, &offset));
            EXPECT_EQ(c.offset == 11 ? 11u : c.offset, offset);
        }
    }
}

// The lines start at bytes 0, 4 and 8; the last is empty because the text ends with a newline. A
// character too large is moved back to the end of the line's content, before the newline: {1, 5}
// gives 7, not 8. A line number may be one past the last line and then means the end of the text,
// while anything further, or a negative number, is refused.
TEST(LspDocument, PositionsBeyondALineOrTheTextAreClampedOrRefused) {
    const Document d = document_of("one\ntwo\n");
    struct Case {
        LspPosition p;
        PositionStatus status;
        std::size_t offset;
    };
    const Case cases[] = {
        {{0, 99}, PositionStatus::ok, 3},            // beyond the line: its end
        {{1, 5}, PositionStatus::ok, 7},             //
        {{2, 0}, PositionStatus::ok, 8},             // the empty last line
        {{3, 0}, PositionStatus::ok, 8},             // the line after the last: the end
        {{4, 0}, PositionStatus::out_of_range, 0},   // beyond that
        {{-1, 0}, PositionStatus::out_of_range, 0},  //
        {{0, -2}, PositionStatus::out_of_range, 0},  //
    };
    for (const Case& c : cases) {
        // Line and character folded into one number to name the row on failure: {1, 5} shows as
        // 105 and {-1, 0} as -100.
        SCOPED_TRACE(c.p.line * 100 + c.p.character);
        std::size_t offset = 0;
        EXPECT_EQ(c.status, spelvane::document_offset(d, c.p, PositionEncoding::utf16, &offset));
        // The 0 in the refused rows is a filler; what the call leaves in the offset on failure is
        // not laid down here.
        if (c.status == PositionStatus::ok) {
            EXPECT_EQ(c.offset, offset);
        }
    }
}

// The changes build on each other, so their order matters. The first replaces bytes 3 to 5, "se",
// by "xx". The second removes bytes 3 to 15, newline included, which joins the two lines.
TEST(LspDocument, ChangesReplaceTheirRangeAndOneOutOfRangeChangesNothing) {
    Document d = document_of("K\xc3\xa4se und Brot\nzwei\n");
    // After ä: UTF-16 character 2 is byte 3.
    ASSERT_EQ(PositionStatus::ok,
              spelvane::document_change(d, {{0, 2}, {0, 4}}, "xx", PositionEncoding::utf16));
    EXPECT_EQ("K\xc3\xa4xx und Brot\nzwei\n", d.text);
    ASSERT_EQ(PositionStatus::ok,
              spelvane::document_change(d, {{0, 3}, {1, 0}}, "", PositionEncoding::utf8));
    EXPECT_EQ("K\xc3\xa4zwei\n", d.text);
    // The line table must follow the edit: "Kä" is 3 bytes and "zwei" with its newline 5, so the
    // empty last line now starts at 8. A stale table would send later positions to wrong bytes.
    EXPECT_EQ((std::vector<std::size_t>{0, 8}), d.line_starts);
    // Two different refusals: a range on a line far beyond the text, and one whose end (character
    // 1) comes before its start (character 3). The text is compared once after both, so neither
    // may leave a partial edit.
    EXPECT_EQ(PositionStatus::out_of_range,
              spelvane::document_change(d, {{5, 0}, {5, 1}}, "x", PositionEncoding::utf8));
    EXPECT_EQ(PositionStatus::out_of_range,
              spelvane::document_change(d, {{0, 3}, {0, 1}}, "x", PositionEncoding::utf8));
    EXPECT_EQ("K\xc3\xa4zwei\n", d.text);
}

// Either sign is enough: "latex" wins over a .txt name, and a .tex name makes up for an empty
// language. The language is not searched for "tex" as a part, or "bibtex" would count as well.
TEST(LspDocument, TexIsKnownByItsLanguageOrItsFileName) {
    EXPECT_EQ(1, spelvane::document_is_tex("latex", "file:///a.txt"));
    EXPECT_EQ(1, spelvane::document_is_tex("plaintex", "untitled:1"));
    EXPECT_EQ(1, spelvane::document_is_tex("", "file:///paper.tex"));
    EXPECT_EQ(0, spelvane::document_is_tex("python", "file:///a.py"));
    EXPECT_EQ(0, spelvane::document_is_tex("bibtex", "file:///refs.bib"));
}

// Escapes are decoded to bytes, so %C3%A4 becomes the two bytes of ä. An escape cut short is
// refused, and so is %00, since a zero byte would end the path early for C file functions. The
// host may be empty or localhost; another host names a file on a different machine.
TEST(LspDocument, FileUrisGiveTheirPathsAndOthersNone) {
    struct Case {
        const char* uri;
        int ok;
        const char* path;
    };
    const Case cases[] = {
        {"file:///home/a/paper.tex", 1, "/home/a/paper.tex"},
        {"file:///home/a/my%20paper%C3%A4.tex", 1, "/home/a/my paper\xc3\xa4.tex"},
        {"file://localhost/x.tex", 1, "/x.tex"},
        {"file:///bad%2", 0, ""},
        {"file:///nul%00", 0, ""},
        {"untitled:Untitled-1", 0, ""},
        {"file://host/x.tex", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        std::string path;
        EXPECT_EQ(c.ok, spelvane::document_path_of_uri(c.uri, &path));
        // The refused rows expect an empty path, so a failing call must not leave the part it had
        // decoded so far, such as "/bad".
        EXPECT_EQ(c.path, path);
    }
}

// Three frames stand in one stream with nothing between body and next header, so a read must take
// exactly the announced bytes. The second has a lower-case header name, no space after the colon,
// bare newlines and a further header; the third comes after a stray empty line. Input that ends
// between two frames is end_of_input, not an error.
TEST(LspProtocol, MessagesAreReadByTheirContentLength) {
    std::FILE* in = test_util::file_with(
        "Content-Length: 2\r\n\r\n{}"
        "content-length:3\nContent-Type: application/vscode-jsonrpc; charset=utf-8\n\n[1]"
        "\r\nContent-Length: 4\r\n\r\nnull");
    std::string body;
    EXPECT_EQ(spelvane::FrameStatus::message, spelvane::protocol_read(in, body));
    EXPECT_EQ("{}", body);
    EXPECT_EQ(spelvane::FrameStatus::message, spelvane::protocol_read(in, body));
    EXPECT_EQ("[1]", body);
    EXPECT_EQ(spelvane::FrameStatus::message, spelvane::protocol_read(in, body));
    EXPECT_EQ("null", body);
    EXPECT_EQ(spelvane::FrameStatus::end_of_input, spelvane::protocol_read(in, body));
    std::fclose(in);
}

// A bad header must use up its own lines, including the empty one, and no more. Otherwise the good
// frame behind it would be lost and one faulty message would put the whole stream out of step.
TEST(LspProtocol, BadHeadersArePassedOverAndTheNextMessageIsRead) {
    const char* bad[] = {
        "Content-Type: x\r\n\r\n",              // no length
        "Content-Length: 12x\r\n\r\n",          // not a number
        "Content-Length\r\n\r\n",               // no colon
        "Content-Length: 99999999999\r\n\r\n",  // over the limit
    };
    for (const char* header : bad) {
        SCOPED_TRACE(header);
        std::FILE* in = test_util::file_with(std::string(header) + "Content-Length: 2\r\n\r\n{}");
        std::string body;
        EXPECT_EQ(spelvane::FrameStatus::bad_header, spelvane::protocol_read(in, body));
        // For the length over the limit just the bad_header status is checked; what a further read
        // would give is left open here.
        if (std::strstr(header, "99999") == nullptr) {
            EXPECT_EQ(spelvane::FrameStatus::message, spelvane::protocol_read(in, body));
            EXPECT_EQ("{}", body);
        }
        std::fclose(in);
    }
    // The header promises 10 bytes and the input ends after 2. A body cut short counts as
    // bad_header, so the caller does not get half a message as if it were whole.
    std::FILE* cut = test_util::file_with("Content-Length: 10\r\n\r\n{}");
    std::string body;
    EXPECT_EQ(spelvane::FrameStatus::bad_header, spelvane::protocol_read(cut, body));
    std::fclose(cut);
}

// The length counts bytes, not characters: the body has 9 characters, but ä takes two bytes, which
// makes 10. Counting characters would make the reader stop one byte early and take the last brace
// for the next header.
TEST(LspProtocol, AMessageIsWrittenWithItsHeader) {
    std::FILE* out = std::tmpfile();
    ASSERT_EQ(1, spelvane::protocol_write(out, "{\"a\":\"\xc3\xa4\"}"));
    EXPECT_EQ("Content-Length: 10\r\n\r\n{\"a\":\"\xc3\xa4\"}", test_util::contents_of(out));
    std::fclose(out);
}

// Columns are bytes counted from 1, and they may point into the middle of a word: in the second
// row column 6 is the r after the two bytes of ö. The search has to go back over UTF-8 letters,
// accent commands with their braces, and the space that ends \ss. It must still stop at the brace
// of \textbf{ and at the space after \emph, which are not part of the word.
TEST(LspFindings, TheWholeWordAroundTheReportedColumnIsFound) {
    struct Case {
        const char* line;
        std::int64_t column;  // as the checker reports it
        const char* word;
    };
    const Case cases[] = {
        {"Hello\tteh there", 7, "teh"},
        {"a w\xc3\xb6rd b", 6, "w\xc3\xb6rd"},  // the checker names the letters after ö
        {"\tK\xc3\xa4sebrot.", 5, "K\xc3\xa4sebrot"},
        {"x \\\"{o}bbb y", 8, "\\\"{o}bbb"},
        {"x K\\\"asebrot y", 7, "K\\\"asebrot"},
        {"x M{\\\"a}rchen y", 10, "M{\\\"a}rchen"},
        {"x Stra\\ss e y", 10, "Stra\\ss e"},
        {"x Stra\"se y", 8, "Stra\"se"},
        {"it doesn't", 4, "doesn't"},
        {"\\textbf{tezt}", 9, "tezt"},
        {"\\emph tezt", 7, "tezt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The row is put on the second line so that the line number matters as well. The first
        // line takes 11 bytes, so column 7 of "Hello\tteh there" is byte 11 + 6 = 17, where teh
        // begins.
        const Document d = document_of(std::string("first line\n") + c.line + "\n");
        std::size_t begin = 0;
        std::size_t end = 0;
        spelvane::finding_word_at(d, spelvane::document_report_offset(d, 2, c.column), &begin,
                                  &end);
        EXPECT_EQ(c.word, d.text.substr(begin, end - begin));
    }
}

// The kind is read from the message text, and a message that fits none of the known wordings is
// the unknown word itself, as with "two". The marked bytes need not start at the reported column:
// for the missing space column 5 is the t of two, but the comma before it is marked; for the extra
// space column 19 is the dot, and the blank before it is marked too.
TEST(LspFindings, EveryReportLineGetsItsKindAndItsBytes) {
    const Document d = document_of("One,two and three .\nA $x\nsee \\ref{abc\n\\begin{verbatim}\n");
    const std::vector<spelvane::ReportLine> lines = {
        {1, 5, "missing space after ,"},
        {1, 19, "extra space before ."},
        {2, 3, "unclosed math"},
        {3, 5, "unclosed argument of \\ref"},
        {4, 1, "unclosed environment verbatim"},
        {1, 9, "capital letter expected after presumed end of sentence"},
        {2, 0, "stack underflow"},
        {1, 5, "two"},
    };
    std::vector<spelvane::Finding> found;
    spelvane::finding_collect(d, lines, found);
    struct Want {
        spelvane::FindingKind kind;
        const char* bytes;
    };
    const Want want[] = {
        {spelvane::FindingKind::missing_space, ","},
        {spelvane::FindingKind::extra_space, " ."},
        {spelvane::FindingKind::unclosed_math, "$"},
        {spelvane::FindingKind::unclosed_argument, "\\ref"},
        {spelvane::FindingKind::unclosed_environment, "\\begin{verbatim}"},
        {spelvane::FindingKind::capital, "and"},
        {spelvane::FindingKind::other, "A"},
        {spelvane::FindingKind::unknown_word, "two"},
    };
    // Findings keep the order of the report lines, one for one, even where the lines are not
    // sorted by place; the loop relies on it when it pairs want[i] with found[i] and lines[i].
    // Checking the size first keeps the index inside both.
    ASSERT_EQ(std::size(want), found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(lines[i].message);
        EXPECT_EQ(want[i].kind, found[i].kind);
        EXPECT_EQ(want[i].bytes, d.text.substr(found[i].begin, found[i].end - found[i].begin));
    }
    EXPECT_EQ("two", found.back().word);
}

// The declaration is found with one or two percent signs, and a tab separates words as a space
// does.
TEST(LspFindings, DeclaredWordsAreLeftOutAndTheIgnoreEditExtendsTheirLine) {
    const std::string text = "%% spelvane: words Foo\tK\xc3\xa4sebrot\nFoo K\xc3\xa4sebrot bar\n";
    EXPECT_EQ((std::vector<std::string>{"Foo", "K\xc3\xa4sebrot"}),
              spelvane::finding_declared_words(text));
    const Document d = document_of(text);
    std::vector<spelvane::Finding> found;
    // The report carries words in the checker's form, lower case and with k\"a@sebrot for
    // Käsebrot, while the declaration has them as the author typed them. The two must be brought
    // to one form before they are compared, or declared words would still be marked.
    spelvane::finding_collect(d, {{2, 1, "foo"}, {2, 5, "k\\\"a@sebrot"}, {2, 16, "bar"}}, found);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ("bar", found[0].word);
    std::size_t at = 0;
    // The edit is an insertion: the function returns the new text and stores where it goes. With a
    // declaration present that is a space and the word, put just before the newline of its line;
    // without one it is a complete declaration line at byte 0.
    EXPECT_EQ(" bar", spelvane::finding_declaration_edit(text, "bar", &at));
    EXPECT_EQ(text.find('\n'), at);
    EXPECT_EQ("% spelvane: words bar\n", spelvane::finding_declaration_edit("x\n", "bar", &at));
    EXPECT_EQ(0u, at);
    // The keyword has to end after "words"; a longer word that merely begins with it declares
    // nothing.
    EXPECT_TRUE(spelvane::finding_declared_words("% spelvane: wordsmith x\n").empty());
}

// Every unknown word of the training articles, checked by the real check run with no known
// words, is marked whole: the bytes of its range, in the checker's form, are the word of its
// report line. Words written with TeX's accents or babel's shorthands are left to the table
// above; they have no UTF-8 form to compare.
TEST(LspFindings, EveryUnknownWordOfTheTrainingTextsIsMarkedWhole) {
    struct Case {
        const char* info;
        const char* text;
    };
    const Case cases[] = {
        {SPELVANE_DATA_DIR "/Spelvane.inf", SPELVANE_SOURCE_DIR "/tools/training/english.tex"},
        {SPELVANE_DATA_DIR "/german.inf", SPELVANE_SOURCE_DIR "/tools/training/german.tex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The order is adapter_empty, adapter_load, adapter_check, adapter_release. With no word
        // lists and no personal list loaded, ordinary words of the article come back as unknown,
        // which gives the test plenty to compare.
        spelvane::CheckLists lists = spelvane::adapter_empty();
        std::string message;
        ASSERT_EQ(spelvane::CheckStatus::ok, spelvane::adapter_load(lists,
                                                                    {.info = c.info,
                                                                     .word_lists = {},
                                                                     .personal_list = std::string(),
                                                                     .spell = std::string(),
                                                                     .share = std::string(),
                                                                     .punctuation = true,
                                                                     .capitals = true,
                                                                     .case_sensitive = false},
                                                                    &message))
            << message;
        const Document d = document_of(read_file(c.text));
        std::vector<spelvane::ReportLine> lines;
        ASSERT_EQ(spelvane::CheckStatus::ok,
                  spelvane::adapter_check(lists, d.text, lines, &message))
            << message;
        // The report lines are still used below, so they must not depend on the lists that are
        // released here.
        spelvane::adapter_release(lists);
        std::vector<spelvane::Finding> found;
        spelvane::finding_collect(d, lines, found);
        std::size_t compared = 0;
        for (const spelvane::Finding& f : found) {
            if (f.kind != spelvane::FindingKind::unknown_word) continue;
            const std::string written = d.text.substr(f.begin, f.end - f.begin);
            // A backslash, quote or brace in the marked bytes means the word is written in TeX
            // notation, which letters_from_utf8 is not asked to convert here.
            if (written.find_first_of("\\\"{") != std::string::npos) continue;
            std::string form;
            // Both sides must be in the same form: the marked bytes are turned from UTF-8 into the
            // checker's letters and then lower-cased, because the reported word is in lower case.
            // If the mark were one letter too short or too long, the comparison would fail.
            ASSERT_TRUE(spelvane::letters_from_utf8(written, form)) << written;
            spelvane::letters_lowercase(form);
            EXPECT_EQ(f.word, form) << "marked " << written;
            ++compared;
        }
        // Guards against a test that passes because it compared nothing, for example when the
        // check reports no words or the filters above drop them all.
        EXPECT_GT(compared, 100u);
    }
}

// A scripted client: each message goes through the real dispatch, and what the server sends
// back is kept in order.
struct Client {
    // Holds the word lists of this client. It is declared before the server, so it is destroyed
    // after it.
    Folder folder;
    spelvane::Server server;
    // Grows over the client's whole life and is not cleared; diagnostics() looks through it from
    // the back.
    std::vector<json> received;
    std::int64_t next_id = 1;

    // The settings are put in place directly, before any message. Tests may still change them or
    // write files into the folder between this and initialize. The known words get a count of 1,
    // and the end-of-file line closes the list. personal.twl is named but not created, so a test
    // decides whether it exists.
    explicit Client(std::vector<std::string> known) : server(spelvane::server_create({})) {
        std::string list;
        for (const std::string& w : known) list += w + "\t1\n";
        write_file(folder / "known.twl", list + "end-of-file\t-1\n");
        server.settings = spelvane::CheckSettings{
            .info = SPELVANE_DATA_DIR "/Spelvane.inf",
            .word_lists = {folder / "known.twl"},
            .personal_list = folder / "personal.twl",
            .spell = std::string(),
            .share = std::string(),
            .punctuation = true,
            .capitals = true,
            .case_sensitive = false,
        };
    }
    // The body runs before the members are destroyed, so the server is released while the folder
    // is still there.
    ~Client() { spelvane::server_release(server); }

    // The server answers synchronously: when server_handle returns, its messages wait in
    // server.outgoing. They are parsed, removed from there and returned, so the result holds just
    // what this one message caused; without the clear, tests that count the answers would count
    // old ones again.
    std::vector<json> raw(const std::string& body) {
        spelvane::server_handle(server, body);
        std::vector<json> out;
        for (const std::string& m : server.outgoing) out.push_back(json::parse(m));
        server.outgoing.clear();
        received.insert(received.end(), out.begin(), out.end());
        return out;
    }
    // The message has no id, which is what makes it a notification in JSON-RPC; the server owes it
    // no answer, but may send messages of its own.
    std::vector<json> notify(const char* method, json params) {
        return raw(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump());
    }
    // The answer to the request (the notifications before it are in `received`).
    json request(const char* method, json params) {
        // Ids count up from 1, so an answer can be matched to its request even when diagnostics or
        // log messages come in the same batch.
        const std::int64_t id = next_id++;
        for (const json& m :
             raw(json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}
                     .dump())) {
            if (m.contains("id") && m["id"] == id) return m;
        }
        // Without an answer the result is a null value. It contains neither "result" nor "error",
        // so error_code() gives 0 for it as well.
        return json();
    }
    // UTF-8 is offered in second place, after UTF-16, so a server that simply takes the first
    // entry would be found out. Without the offer the capabilities stay empty and the protocol's
    // default, UTF-16, has to apply.
    json initialize(bool offer_utf8) {
        json caps = json::object();
        if (offer_utf8) caps["general"] = {{"positionEncodings", {"utf-16", "utf-8"}}};
        return request("initialize", {{"processId", nullptr}, {"capabilities", caps}});
    }
    // The version is fixed at 1, so tests send their changes with 2 and up. Diagnostics caused by
    // the opening land in `received`.
    void open(const std::string& uri, const std::string& text, const char* language = "latex") {
        notify("textDocument/didOpen",
               {{"textDocument",
                 {{"uri", uri}, {"languageId", language}, {"version", 1}, {"text", text}}}});
    }
    // The diagnostics published last for the document, as (line, start, end, code, message).
    std::vector<std::string> diagnostics(const std::string& uri) const {
        // Searched from the newest message back, because a document is published again after
        // changes and just the last state counts. Messages for other documents are passed over.
        for (auto m = received.rbegin(); m != received.rend(); ++m) {
            if (m->value("method", "") != "textDocument/publishDiagnostics" ||
                (*m)["params"]["uri"] != uri) {
                continue;
            }
            std::vector<std::string> out;
            for (const json& d : (*m)["params"]["diagnostics"]) {
                const json& r = d["range"];
                out.push_back(std::to_string(r["start"]["line"].get<int>()) + ":" +
                              std::to_string(r["start"]["character"].get<int>()) + "-" +
                              std::to_string(r["end"]["line"].get<int>()) + ":" +
                              std::to_string(r["end"]["character"].get<int>()) + " " +
                              d["code"].get<std::string>() + " " + d["message"].get<std::string>());
            }
            return out;
        }
        // Tells "nothing was published" apart from "an empty list was published". A test that
        // expects empty() therefore also requires that the server really sent a list for the
        // document.
        return {"none"};
    }
};

const std::string uri = "file:///home/author/paper.tex";
// Both lines contain a tab, and the second has a letter beyond ASCII before tezt, so columns
// differ between the encodings: tezt starts at 6 in UTF-16 and at 7 in UTF-8.
const std::string paper = "Hello\tteh world.\n\tK\xc3\xa4se tezt and more.\n";

TEST(LspServer, DiagnosticsStandAtTheWordsInEitherEncoding) {
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8);
        Client c({"hello", "world", "and", "more"});
        const json init = c.initialize(utf8);
        // The answer must name the encoding that is used from then on; the client has no other way
        // to know how to read the ranges.
        EXPECT_EQ(utf8 ? "utf-8" : "utf-16", init["result"]["capabilities"]["positionEncoding"]);
        c.notify("initialized", json::object());
        c.open(uri, paper);
        // After the tab and after ä: K\xc3\xa4se is 4 UTF-16 units and 5 bytes.
        const std::vector<std::string> want = {
            "0:6-0:9 unknown-word unknown word teh",
            "1:1-1:" + std::string(utf8 ? "6" : "5") + " unknown-word unknown word K\xc3\xa4se",
            "1:" + std::string(utf8 ? "7-1:11" : "6-1:10") + " unknown-word unknown word tezt",
        };
        EXPECT_EQ(want, c.diagnostics(uri));
    }
}

// The two ranged changes of one notification are applied in order, each to the text the one before
// has left. The first puts "world" in place of teh, the second removes "tezt " with its space,
// UTF-16 characters 6 to 11, so Käse is the one unknown word left.
TEST(LspServer, ChangesFullAndIncrementalAreCheckedAgain) {
    Client c({"hello", "world", "and", "more"});
    c.initialize(false);
    c.open(uri, paper);
    // "teh" becomes "the" (unknown too), then "tezt" is removed, then a new whole text.
    c.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                        {"contentChanges",
                                         {{{"range",
                                            {{"start", {{"line", 0}, {"character", 6}}},
                                             {"end", {{"line", 0}, {"character", 9}}}}},
                                           {"text", "world"}},
                                          {{"range",
                                            {{"start", {{"line", 1}, {"character", 6}}},
                                             {"end", {{"line", 1}, {"character", 11}}}}},
                                           {"text", ""}}}}});
    EXPECT_EQ((std::vector<std::string>{"1:1-1:5 unknown-word unknown word K\xc3\xa4se"}),
              c.diagnostics(uri));
    // The version of the change is handed back with the diagnostics, so an editor can tell which
    // state of the text they belong to.
    EXPECT_EQ(2, c.received.back()["params"]["version"]);
    // A change without a range replaces the whole text. The version goes up again, as the protocol
    // asks of a client.
    c.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 3}}},
                                        {"contentChanges", {{{"text", "Hello zzz.\n"}}}}});
    EXPECT_EQ((std::vector<std::string>{"0:6-0:9 unknown-word unknown word zzz"}),
              c.diagnostics(uri));
    c.notify("textDocument/didSave", {{"textDocument", {{"uri", uri}}}});
    EXPECT_EQ((std::vector<std::string>{"0:6-0:9 unknown-word unknown word zzz"}),
              c.diagnostics(uri));
    c.notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
    // Closing must publish an empty list. If the server stayed silent, the search would still find
    // the message with zzz, and the editor would keep marks for a closed document.
    EXPECT_TRUE(c.diagnostics(uri).empty());
}

// The null for capitals means "not set" and leaves the client's true in force, as the
// capital-expected finding shows. The request is written out because Client::initialize sends no
// options.
TEST(LspServer, AChangedConfigurationLoadsTheListsAgainAndChecksEveryDocument) {
    Client c({"hello", "world", "and", "more"});
    c.request("initialize", {{"capabilities", json::object()},
                             {"initializationOptions", {{"capitals", nullptr}}}});
    c.open(uri, "hello tezt\n");
    EXPECT_EQ((std::vector<std::string>{
                  "0:0-0:5 capital-expected capital letter expected after presumed end of sentence",
                  "0:6-0:10 unknown-word unknown word tezt"}),
              c.diagnostics(uri));
    write_file(c.folder / "more.twl", "tezt\t1\nend-of-file\t-1\n");
    // The document is not touched; the new settings alone must cause the reload and the new check.
    // The null leaves the info file as it was, and the "server" entry, which has nothing to do
    // with checking, does no harm. The new wordLists replace the old ones, which is why known.twl
    // is named again.
    c.notify("workspace/didChangeConfiguration",
             {{"settings",
               {{"spelvane",
                 {{"capitals", false},
                  {"info", nullptr},
                  {"server", "spelvane-lsp"},
                  {"wordLists", {c.folder / "known.twl", c.folder / "more.twl"}}}}}}});
    EXPECT_TRUE(c.diagnostics(uri).empty());
    // A setting of the wrong type changes nothing and is told in the log.
    const std::vector<json> out = c.notify("workspace/didChangeConfiguration",
                                           {{"settings", {{"spelvane", {{"capitals", 3}}}}}});
    // Exactly one message: the log entry and no new diagnostics. The value stays false, from the
    // configuration before, and does not fall back to the true the client began with.
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ("window/logMessage", out[0]["method"]);
    EXPECT_FALSE(c.server.settings.capitals);
}

TEST(LspServer, PunctuationCapitalsAndUnclosedPartsAreDiagnosticsToo) {
    Client c({"one", "two", "see", "ok", "then"});
    c.initialize(false);
    c.open(uri, "One,two .\nok. then ok\n$x\n");
    EXPECT_EQ((std::vector<std::string>{
                  "0:3-0:4 missing-space missing space after ,",
                  "0:7-0:9 extra-space extra space before .",
                  "1:0-1:2 capital-expected capital letter expected after presumed end of sentence",
                  "1:4-1:8 capital-expected capital letter expected after presumed end of sentence",
                  "2:0-2:1 unclosed-math unclosed math",
              }),
              c.diagnostics(uri));
}

// Start and end are equal, like a cursor without a selection. The list of diagnostics in the
// context is empty, so the server must find the word under the cursor from its own findings, not
// from what the client sends back.
json code_actions(Client& c, int line, int character) {
    return c.request("textDocument/codeAction",
                     {{"textDocument", {{"uri", uri}}},
                      {"range",
                       {{"start", {{"line", line}, {"character", character}}},
                        {"end", {{"line", line}, {"character", character}}}}},
                      {"context", {{"diagnostics", json::array()}}}});
}

// The pointer leads into `actions`, so the caller has to keep that value alive while using it. The
// answer must have a "result": operator[] on a const json may not be used with a key that is
// absent.
const json* action_titled(const json& actions, const std::string& title) {
    for (const json& a : actions["result"])
        if (a["title"] == title) return &a;
    return nullptr;
}

// Character 3 lies inside Käse, which spans 1 to 5 in UTF-16. The command and its arguments are
// sent back just as the server offered them, the way an editor does, so the offer and its
// execution are tested together.
TEST(LspServer, AddingToThePersonalListMergesTheWordAndChecksEveryDocumentAgain) {
    Client c({"hello", "world", "and", "more"});
    write_file(c.folder / "personal.twl", "zebra\t3\nend-of-file\t-1\n");
    c.initialize(false);
    c.open(uri, paper);
    c.open("file:///home/author/other.tex", "K\xc3\xa4se and more\n");
    const json actions = code_actions(c, 1, 3);
    const json* add = action_titled(actions, "Add K\xc3\xa4se to the personal list");
    ASSERT_NE(nullptr, add);
    const json& command = (*add)["command"];
    EXPECT_EQ(spelvane::lsp_add_word_command, command["command"]);
    const json done = c.request("workspace/executeCommand", {{"command", command["command"]},
                                                             {"arguments", command["arguments"]}});
    EXPECT_TRUE(done.contains("result")) << done;
    // The old entry keeps its count of 3 and its place. The new word follows with a count of 1, in
    // the checker's lower-case form and not as the title shows it, and the end-of-file line stays
    // last.
    EXPECT_EQ("zebra\t3\nk\\\"a@se\t1\nend-of-file\t-1\n", read_file(c.folder / "personal.twl"));
    EXPECT_EQ((std::vector<std::string>{"0:6-0:9 unknown-word unknown word teh",
                                        "1:6-1:10 unknown-word unknown word tezt"}),
              c.diagnostics(uri));
    // The second document was neither changed nor named in the command, so its mark can vanish
    // only if the server checks all open documents again.
    EXPECT_TRUE(c.diagnostics("file:///home/author/other.tex").empty());
}

// Loading must put up with a personal list that is named in the settings but not on disk. The
// write then makes a complete list, with its end-of-file line.
TEST(LspServer, APersonalListThatDoesNotExistYetIsMadeWithTheWord) {
    Client c({"hello"});
    c.initialize(false);
    c.open(uri, "Hello tezt\n");
    const json done =
        c.request("workspace/executeCommand",
                  {{"command", spelvane::lsp_add_word_command}, {"arguments", {"tezt", uri}}});
    EXPECT_TRUE(done.contains("result")) << done;
    EXPECT_EQ("tezt\t1\nend-of-file\t-1\n", read_file(c.folder / "personal.twl"));
    EXPECT_TRUE(c.diagnostics(uri).empty());
}

// Runs with UTF-8 positions, where tezt spans 7 to 11, so character 7 is its first byte.
TEST(LspServer, IgnoringAWordWritesItIntoTheDocumentsDeclaration) {
    Client c({"hello", "world", "and", "more"});
    c.initialize(true);
    c.open(uri, paper);
    const json actions = code_actions(c, 1, 7);
    const json* ignore = action_titled(actions, "Ignore tezt in this document");
    ASSERT_NE(nullptr, ignore);
    const json& edit = (*ignore)["edit"]["changes"][uri][0];
    EXPECT_EQ("% spelvane: words tezt\n", edit["newText"]);
    EXPECT_EQ(0, edit["range"]["start"]["line"]);
    // The client applies the edit and sends it back as a change.
    c.notify("textDocument/didChange",
             {{"textDocument", {{"uri", uri}, {"version", 2}}},
              {"contentChanges", {{{"range", edit["range"]}, {"text", edit["newText"]}}}}});
    EXPECT_EQ((std::vector<std::string>{"1:6-1:9 unknown-word unknown word teh",
                                        "2:1-2:6 unknown-word unknown word K\xc3\xa4se"}),
              c.diagnostics(uri));
    // A second word goes onto the same line.
    const json more = code_actions(c, 1, 7);
    const json* second = action_titled(more, "Ignore teh in this document");
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(" teh", (*second)["edit"]["changes"][uri][0]["newText"]);
    // The insertion point is the end of the declaration: "% spelvane: words " has 18 characters
    // and tezt 4, which makes 22.
    EXPECT_EQ(22, (*second)["edit"]["changes"][uri][0]["range"]["start"]["character"]);
}

// The known list holds k\"a@se in the checker's form. The suggestion has to be turned back into
// the form of the text, so Käsr is offered Käse, not the list's spelling.
TEST(LspServer, SuggestionsReplaceTheWholeWordInTheTextsNotation) {
    Client c({"hello", "world", "the", "text", "k\\\"a@se"});
    c.initialize(false);
    c.open(uri, "hello\ttezt world K\xc3\xa4sr\n");
    const json actions = code_actions(c, 0, 7);
    const json* change = action_titled(actions, "Change to text");
    ASSERT_NE(nullptr, change) << actions;
    EXPECT_EQ("text", (*change)["edit"]["changes"][uri][0]["newText"]);
    EXPECT_EQ(6, (*change)["edit"]["changes"][uri][0]["range"]["start"]["character"]);
    EXPECT_EQ(10, (*change)["edit"]["changes"][uri][0]["range"]["end"]["character"]);
    // In UTF-8 and with its capital, as the text writes it.
    ASSERT_NE(nullptr, action_titled(code_actions(c, 0, 18), "Change to K\xc3\xa4se"));
    // A word added to the personal list is a candidate from then on.
    c.request("workspace/executeCommand",
              {{"command", spelvane::lsp_add_word_command}, {"arguments", {"zwiebelkuchen"}}});
    c.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                        {"contentChanges", {{{"text", "hello zwiebelkuhen\n"}}}}});
    EXPECT_NE(nullptr, action_titled(code_actions(c, 0, 8), "Change to zwiebelkuchen"));
}

// The info file of the settings doesn't exist and the personal list is empty, so the check works
// only if the project file in the workspace takes their place. Its file names are relative and
// must be resolved against the workspace folder, not the directory the test runs in.
TEST(LspServer, TheWorkspacesProjectFileNamesTheInfoFileAndThePersonalList) {
    Client c({"hello"});
    c.server.settings.info = "no-such.inf";
    c.server.settings.personal_list.clear();
    test_util::write_file(c.folder / "Spelvane.inf", read_file(SPELVANE_DATA_DIR "/Spelvane.inf"));
    write_file(c.folder / ".spelvane", "info Spelvane.inf\nword_list own.twl\n");
    write_file(c.folder / "own.twl", "tezt\t1\nend-of-file\t-1\n");
    c.request("initialize",
              {{"rootUri", "file://" + c.folder.path.string()}, {"capabilities", json::object()}});
    c.open(uri, "Hello tezt qqq\n");
    // tezt is missing from the result, so own.twl was read; qqq is the word left to add.
    EXPECT_EQ((std::vector<std::string>{"0:11-0:14 unknown-word unknown word qqq"}),
              c.diagnostics(uri));
    c.request("workspace/executeCommand",
              {{"command", spelvane::lsp_add_word_command}, {"arguments", {"qqq"}}});
    // The word goes into own.twl: the word_list line of the project file names the list to read
    // and also the one to write.
    EXPECT_EQ("tezt\t1\nqqq\t1\nend-of-file\t-1\n", read_file(c.folder / "own.twl"));
}

// The error code of the answer to a request.
int error_code(const json& answer) {
    // 0 stands for "no error"; the protocol's own error codes used here are all negative.
    return answer.contains("error") ? answer["error"]["code"].get<int>() : 0;
}

// One client goes through all the cases, so the order matters: the refusal before initialize comes
// first and the real shutdown last. A case that damaged the server's state would show in those
// after it.
TEST(LspServer, BadInputGetsTheProtocolsErrorAnswersAndTheServerGoesOn) {
    Client c({"hello"});
    // Before initialize: requests are refused, notifications dropped.
    EXPECT_EQ(-32002, error_code(c.request("textDocument/codeAction", json::object())));
    c.initialize(false);
    struct Case {
        const char* body;
        int code;
    };
    const Case cases[] = {
        {"{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":", -32700},  // malformed JSON
        {"[1,2]", -32600},                                      // not an object
        {"{\"a\":\"[[\",\"b\":[[[1]]]}", -32600},               // no method, brackets in a string
        {"{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"shutdown\"}", -32600},  // a bad id
        {"{\"jsonrpc\":\"2.0\",\"id\":6}", -32600},                           // no method
        {"{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"textDocument/hover\",\"params\":{}}",
         -32601},  // unknown method
        {"{\"jsonrpc\":\"2.0\",\"id\":8,\"method\":\"initialize\",\"params\":{}}",
         -32600},  // initialize twice
        {"{\"jsonrpc\":\"2.0\",\"id\":9,\"method\":\"textDocument/codeAction\",\"params\":3}",
         -32602},  // params of the wrong type
        {"{\"jsonrpc\":\"2.0\",\"id\":10,\"method\":\"textDocument/codeAction\","
         "\"params\":{\"textDocument\":{\"uri\":\"file:///nowhere.tex\"},\"range\":{\"start\":"
         "{\"line\":0,\"character\":0},\"end\":{\"line\":0,\"character\":0}}}}",
         -32602},  // a document that is not open
        {"{\"jsonrpc\":\"2.0\",\"id\":11,\"method\":\"workspace/executeCommand\","
         "\"params\":{\"command\":\"spelvane.addToPersonalList\",\"arguments\":[\"two words\"]}}",
         -32602},  // no word
        {"{\"jsonrpc\":\"2.0\",\"id\":15,\"method\":\"workspace/executeCommand\","
         "\"params\":{\"command\":\"spelvane.addToPersonalList\",\"arguments\":[\"a\\u001ab\"]}}",
         -32602},  // a Ctrl-Z in the word
        {"{\"jsonrpc\":\"2.0\",\"id\":12,\"method\":\"workspace/executeCommand\","
         "\"params\":{\"command\":\"rm\"}}",
         -32602},  // an unknown command
        {"{\"jsonrpc\":\"2.0\",\"id\":13,\"method\":\"textDocument/didOpen\",\"params\":{}}",
         -32600},  // a notification sent as a request
    };
    // Each body must get exactly one message, and that an error. The shutdown with an object as
    // its id must be refused without being carried out: after a real shutdown the unknown method
    // that follows would get -32600 instead of -32601.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.body);
        const std::vector<json> out = c.raw(k.body);
        ASSERT_EQ(1u, out.size());
        EXPECT_EQ(k.code, error_code(out[0]));
    }
    // Nested deeper than any message: refused before it is parsed.
    const std::string deep =
        "{\"jsonrpc\":\"2.0\",\"id\":14,\"method\":\"x\",\"params\":" + std::string(100000, '[') +
        std::string(100000, ']') + "}";
    // The text is well-formed JSON, so the answer is -32600 (invalid request), not -32700 (parse
    // error): the depth is what is refused.
    const std::vector<json> refused = c.raw(deep);
    ASSERT_EQ(1u, refused.size());
    EXPECT_EQ(-32600, error_code(refused[0]));
    // Notifications get no answer: a bad one is told in the editor's log.
    c.open(uri, "hello\n");
    for (const char* body :
         {"{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didChange\",\"params\":{}}",
          "{\"jsonrpc\":\"2.0\",\"method\":\"$/cancelRequest\",\"params\":{\"id\":1}}",
          "{\"jsonrpc\":\"2.0\",\"method\":\"no/such\"}"}) {
        SCOPED_TRACE(body);
        // The loop also passes when nothing is sent back, so silence is allowed for these
        // notifications; an error answer or a diagnostics message is not.
        for (const json& m : c.raw(body)) EXPECT_EQ("window/logMessage", m["method"]);
    }
    // A change out of range leaves the document as it was.
    const std::vector<json> out =
        c.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                            {"contentChanges",
                                             {{{"range",
                                                {{"start", {{"line", 0}, {"character", 0}}},
                                                 {"end", {{"line", 0}, {"character", 5}}}}},
                                               {"text", "zzz"}},
                                              {{"range",
                                                {{"start", {{"line", 9}, {"character", 0}}},
                                                 {"end", {{"line", 9}, {"character", 0}}}}},
                                               {"text", "x"}}}}});
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ("window/logMessage", out[0]["method"]);
    // The first document opened is the first in the server's list; its text is read directly,
    // because no diagnostics were sent that could show it.
    EXPECT_EQ("hello\n", c.server.documents[0].document.text);
    // A document that is not TeX is kept and not checked.
    const std::vector<json> python = c.notify(
        "textDocument/didOpen",
        {{"textDocument",
          {{"uri", "file:///a.py"}, {"languageId", "python"}, {"version", 1}, {"text", "zzzz"}}}});
    // One log message and no diagnostics, although zzzz would be an unknown word in a TeX
    // document.
    ASSERT_EQ(1u, python.size());
    EXPECT_EQ("window/logMessage", python[0]["method"]);
    EXPECT_EQ(0, error_code(c.request("shutdown", nullptr)));
    // After shutdown the server still answers, but refuses further requests; what remains for the
    // client to send is exit.
    EXPECT_EQ(-32600, error_code(c.request("textDocument/codeAction", json::object())));
}

// Creating the client loads nothing yet, so the bad info file can be swapped in before initialize.
// The messages are searched over the whole exchange because the failure may be told at initialize
// or at the opening.
TEST(LspServer, AFailingCheckIsShownAndTheServerGoesOn) {
    Client c({"hello"});
    write_file(c.folder / "bad.inf", "nosuchkeyword x\n");
    c.server.settings.info = c.folder / "bad.inf";
    c.initialize(false);
    c.open(uri, "hello\n");
    bool shown = false;
    for (const json& m : c.received) {
        if (m.value("method", "") == "window/showMessage") {
            shown = true;
            EXPECT_NE(std::string::npos,
                      m["params"]["message"].get<std::string>().find("nosuchkeyword"));
        }
    }
    EXPECT_TRUE(shown);
    // A failed check must still publish an empty list; "none" from the helper would fail here.
    // This way no marks of an earlier check stay in the editor.
    EXPECT_TRUE(c.diagnostics(uri).empty());
    // A list image as the personal list is never written over.
    Client d({"hello"});
    std::FILE* image = std::fopen((d.folder / "personal.twl").c_str(), "w");
    std::fputs(spelvane::image_magic, image);
    // fputs leaves out the terminating zero byte, so it is written on its own.
    std::fputc('\0', image);
    std::fclose(image);
    d.initialize(false);
    const std::string before = read_file(d.folder / "personal.twl");
    // The request fails with -32803 and the file is compared byte for byte. Merging the word and
    // writing a text list would destroy the image.
    EXPECT_EQ(-32803, error_code(d.request(
                          "workspace/executeCommand",
                          {{"command", spelvane::lsp_add_word_command}, {"arguments", {"tezt"}}})));
    EXPECT_EQ(before, read_file(d.folder / "personal.twl"));
}

// Whether shutdown came before exit decides the return value: 0 with it, 1 without. The loop has
// to get past the bad header and the malformed body to reach either. The shutdown after exit is
// there to show that reading stops at exit.
TEST(LspServer, TheLoopReadsFramesAnswersBadOnesAndEndsOnExit) {
    for (const bool shut_down : {true, false}) {
        SCOPED_TRACE(shut_down);
        Client c({"hello"});
        const auto frame = [](const std::string& body) {
            return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        };
        std::string input =
            frame(
                R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})") +
            "Content-Length: x\r\n\r\n" + frame("{nope") +
            (shut_down ? frame(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})") : "") +
            frame(R"({"jsonrpc":"2.0","method":"exit"})") +
            frame(R"({"jsonrpc":"2.0","id":3,"method":"shutdown"})");
        std::FILE* in = test_util::file_with(input);
        std::FILE* out = std::tmpfile();
        EXPECT_EQ(shut_down ? 0 : 1, spelvane::server_run(c.server, in, out));
        std::fclose(in);
        // The output is copied into a new stream so that protocol_read can take it from the start,
        // the same reader a client would need.
        std::FILE* written = test_util::file_with(test_util::contents_of(out));
        std::fclose(out);
        std::vector<int> codes;
        std::string body;
        while (spelvane::protocol_read(written, body) == spelvane::FrameStatus::message) {
            codes.push_back(error_code(json::parse(body)));
        }
        std::fclose(written);
        // initialize, the bad header, the malformed body, shutdown; nothing after exit.
        std::vector<int> want = {0, -32700, -32700};
        if (shut_down) want.push_back(0);
        EXPECT_EQ(want, codes);
    }
}

}  // namespace
