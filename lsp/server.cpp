// The language server's methods: initialize with the position encoding and the settings, the
// document notifications that check a document and publish its diagnostics, the code actions
// (suggestions, add to the personal list, ignore in this document) and the command that adds a
// word; every bad message gets the protocol's error answer, and nothing ends the server but
// the exit notification or the end of its input.
#include "server.h"

#include <unistd.h>

#include <algorithm>
#include <new>
#include <nlohmann/json.hpp>

#include "files.h"
#include "project.h"
#include "protocol.h"

namespace spelvane {
namespace {

using json = nlohmann::json;

// The protocol's error codes.
constexpr int parse_error = -32700;
constexpr int invalid_request = -32600;
constexpr int method_not_found = -32601;
constexpr int invalid_params = -32602;
constexpr int internal_error = -32603;
// Given to a request that comes before initialize; a notification at that point is dropped without
// a word.
constexpr int server_not_initialized = -32002;
// For a request that was well formed but could not be carried out, as when execute_command finds
// no loaded lists or adapter_add_word fails.
constexpr int request_failed = -32803;

// The severities and message types of the protocol.
constexpr int severity_warning = 2;
constexpr int severity_information = 3;
constexpr int message_error = 1;
constexpr int message_warning = 2;
constexpr int message_info = 3;

// The answer of a method: a result, or an error with its code and message.
struct Reply {
    int code;  // 0 for a result
    // Also used with code 0: initialize puts the reason of a failed list load here, and handle
    // shows it once the result has been queued.
    std::string message;
    json result;
};

Reply result(json r) { return Reply{0, std::string(), std::move(r)}; }
Reply error(int code, std::string message) { return Reply{code, std::move(message), nullptr}; }

// Only queues the serialized message in s.outgoing; server_run writes the queue after each
// incoming message. The order of calls is therefore the order the editor sees.
void send(Server& s, const json& message) {
    // A byte that is not UTF-8 in a document's text must not stop an answer.
    s.outgoing.push_back(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

void notify(Server& s, const char* method, json params) {
    send(s, json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

void show(Server& s, int type, const std::string& text) {
    notify(s, "window/showMessage", json{{"type", type}, {"message", "Spelvane: " + text}});
}

void log(Server& s, int type, const std::string& text) {
    notify(s, "window/logMessage", json{{"type", type}, {"message", "Spelvane: " + text}});
}

// The id goes back as it came, number or string, and is null when the message had no usable one.
// The code alone decides between result and error, so a Reply with code 0 loses its message here
// unless the caller handles it.
void answer(Server& s, const json& id, const Reply& r) {
    if (r.code == 0) {
        send(s, json{{"jsonrpc", "2.0"}, {"id", id}, {"result", r.result}});
    } else {
        send(s, json{{"jsonrpc", "2.0"},
                     {"id", id},
                     {"error", json{{"code", r.code}, {"message", r.message}}}});
    }
}

// Reading parameters without exceptions: each gives false when the member is missing or of
// another type.
const json* member(const json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// On false *out keeps its old value, so a caller can set a default first and ignore the result, as
// did_open does with languageId.
bool get_string(const json& j, const char* key, std::string* out) {
    const json* m = member(j, key);
    if (m == nullptr || !m->is_string()) return false;
    *out = m->get<std::string>();
    return true;
}

bool get_integer(const json& j, const char* key, std::int64_t* out) {
    const json* m = member(j, key);
    // Numbers written with a fraction, such as 3.0, are refused; negative ones pass.
    if (m == nullptr || !m->is_number_integer()) return false;
    *out = m->get<std::int64_t>();
    return true;
}

// Checks only that both numbers are there. Whether the position lies in the document is settled by
// document_offset or document_change, whose status the callers test. On false *p may be half
// filled.
bool get_position(const json& j, LspPosition* p) {
    return get_integer(j, "line", &p->line) && get_integer(j, "character", &p->character);
}

bool get_range(const json& j, LspRange* r) {
    const json* start = member(j, "start");
    const json* end = member(j, "end");
    return start != nullptr && end != nullptr && get_position(*start, &r->start) &&
           get_position(*end, &r->end);
}

bool get_uri(const json& params, std::string* uri) {
    const json* doc = member(params, "textDocument");
    return doc != nullptr && get_string(*doc, "uri", uri);
}

// URIs are compared byte for byte, so two spellings of one file count as two documents. The result
// points into s.documents and is meant for use before a document is added or removed; nullptr
// means not open.
OpenDocument* find_document(Server& s, const std::string& uri) {
    for (OpenDocument& d : s.documents)
        if (d.document.uri == uri) return &d;
    return nullptr;
}

// Findings and edits hold byte offsets into the text, the protocol wants line and character. The
// encoding must be the one agreed in initialize, or columns after a non-ASCII letter shift: after
// one "é" the character is 2 in UTF-8 but 1 in UTF-16.
json range_json(const Document& d, std::size_t begin, std::size_t end, PositionEncoding e) {
    const LspPosition a = document_position(d, begin, e);
    const LspPosition b = document_position(d, end, e);
    return json{{"start", {{"line", a.line}, {"character", a.character}}},
                {"end", {{"line", b.line}, {"character", b.character}}}};
}

// The offsets must belong to the present text of d. That is why each replacement of a checked
// document's text is followed by a new check before its findings are used again.
std::string written(const Document& d, const Finding& f) {
    return d.text.substr(f.begin, f.end - f.begin);
}

// Used both for publishing and for the code actions, so that the diagnostic attached to an action
// is built just like the published one.
json diagnostic_json(const Server& s, const Document& d, const Finding& f) {
    json j{
        {"range", range_json(d, f.begin, f.end, s.encoding)},
        {"severity", f.kind == FindingKind::unknown_word ? severity_information : severity_warning},
        {"code", finding_code(f.kind)},
        {"source", "spelvane"},
        {"message",
         f.kind == FindingKind::unknown_word ? "unknown word " + written(d, f) : f.message}};
    // The word of the finding is kept apart from the message, which quotes the text as written in
    // the document; the two may differ.
    if (f.kind == FindingKind::unknown_word) j["data"] = json{{"word", f.word}};
    return j;
}

// The list replaces whatever the editor showed for this URI, so an empty array removes the old
// marks. The version tells the editor which state of the text the ranges refer to.
void publish(Server& s, const OpenDocument& od) {
    json diagnostics = json::array();
    for (const Finding& f : od.findings) diagnostics.push_back(diagnostic_json(s, od.document, f));
    notify(s, "textDocument/publishDiagnostics",
           json{{"uri", od.document.uri},
                {"version", od.document.version},
                {"diagnostics", std::move(diagnostics)}});
}

// Checks the document and publishes its diagnostics; a failure of the checker is shown once.
void check_and_publish(Server& s, OpenDocument& od) {
    if (!od.document.is_tex) return;
    // Cleared before the check, so a failed check or unloaded lists publish an empty list instead
    // of ranges from an older text.
    od.findings.clear();
    if (s.lists_loaded) {
        std::vector<ReportLine> lines;
        std::string message;
        if (adapter_check(s.lists, od.document.text, lines, &message) == CheckStatus::ok) {
            finding_collect(od.document, lines, od.findings);
        } else if (message != s.last_failure) {
            // Remembering the text keeps a lasting failure from being shown at every keystroke. A
            // different message is shown and takes its place; did_change_configuration clears it,
            // so the same failure can be shown again under new settings.
            s.last_failure = message;
            show(s, message_error, message);
        }
    }
    publish(s, od);
}

// The settings of initializationOptions (or of a change of the configuration) over those
// given; false and the name of the member when one has the wrong type. Other members are
// passed over.
bool take_settings(const json& options, CheckSettings& settings, std::string* bad) {
    if (options.is_null()) return true;
    if (!options.is_object()) {
        *bad = "initializationOptions";
        return false;
    }
    for (const auto& [key, value] : options.items()) {
        if (value.is_null()) continue;  // not set: the setting stays as it is
        bool ok = true;
        if (key == "info" || key == "personalList" || key == "spell") {
            ok = value.is_string();
            if (ok) {
                std::string& target = key == "info"           ? settings.info
                                      : key == "personalList" ? settings.personal_list
                                                              : settings.spell;
                target = value.get<std::string>();
            }
        } else if (key == "wordLists") {
            // All elements are checked before the old list is cleared, so one number among the
            // strings leaves the word lists as they were. An empty array is valid and leaves no
            // lists.
            ok = value.is_array() && std::all_of(value.begin(), value.end(),
                                                 [](const json& v) { return v.is_string(); });
            if (ok) {
                // The given array replaces the lists of the command line and the project file,
                // where take_project_file adds to them.
                settings.word_lists.clear();
                for (const json& v : value) settings.word_lists.push_back(v.get<std::string>());
            }
        } else if (key == "punctuation" || key == "capitals" || key == "caseSensitive") {
            ok = value.is_boolean();
            if (ok) {
                bool& target = key == "punctuation" ? settings.punctuation
                               : key == "capitals"  ? settings.capitals
                                                    : settings.case_sensitive;
                target = value.get<bool>();
            }
        }
        if (!ok) {
            *bad = key;
            return false;
        }
    }
    return true;
}

// The folder of the workspace: rootUri, else rootPath, else the first workspace folder; empty
// for none.
std::string root_folder(const json& params) {
    std::string uri;
    std::string path;
    if (get_string(params, "rootUri", &uri) && document_path_of_uri(uri, &path) == 1) return path;
    if (get_string(params, "rootPath", &path)) return path;
    if (const json* folders = member(params, "workspaceFolders");
        folders != nullptr && folders->is_array() && !folders->empty() &&
        get_string((*folders)[0], "uri", &uri) && document_path_of_uri(uri, &path) == 1) {
        return path;
    }
    return std::string();
}

// The settings of the workspace's project file over those of the command line: its info file
// (in its folder first), its word lists after those of the command line, and the first of
// them as the personal list unless one is named. The lines it could not read go to the
// editor's log.
void take_project_file(Server& s, const std::string& root, CheckSettings& settings) {
    if (root.empty()) return;
    ProjectFile project{};
    if (project_read(project_find(files_join(root, "document.tex")), project) !=
        ProjectStatus::ok) {
        return;
    }
    // These messages are queued while initialize is still running, so they leave before its
    // answer.
    for (const std::string& e : project.errors) log(s, message_warning, e);
    if (project.info.line != 0) {
        const std::string in_folder = files_join(project.folder, project.info.text);
        // With the folder /work and the value words.info, /work/words.info is taken if it exists;
        // otherwise words.info is passed on as written. Only existence is tested, not whether the
        // file can be read.
        settings.info = ::access(in_folder.c_str(), F_OK) == 0 ? in_folder : project.info.text;
    }
    if (!project.word_lists.empty()) {
        for (const ProjectValue& v : project.word_lists) settings.word_lists.push_back(v.text);
        // A personal list named on the command line wins here, and one in initializationOptions
        // can still replace either, since those settings are applied afterwards.
        if (settings.personal_list.empty()) settings.personal_list = project.word_lists[0].text;
    }
}

Reply initialize(Server& s, const json& params) {
    // The state leaves starting only near the end of this method, so an initialize refused for bad
    // parameters may be sent again.
    if (s.state != ServerState::starting) return error(invalid_request, "initialize came twice");
    if (!params.is_object()) return error(invalid_params, "initialize needs its parameters");
    // UTF-16 is the protocol's default and holds when the client lists no encodings. If utf-8
    // appears anywhere in the client's list it is taken, whatever its place in the order.
    s.encoding = PositionEncoding::utf16;
    if (const json* caps = member(params, "capabilities")) {
        if (const json* general = member(*caps, "general")) {
            if (const json* encodings = member(*general, "positionEncodings");
                encodings != nullptr && encodings->is_array()) {
                for (const json& e : *encodings)
                    if (e == "utf-8") s.encoding = PositionEncoding::utf8;
            }
        }
    }
    // Work on a copy: the command line's settings come first, the project file's over them, the
    // editor's options last. s.settings changes only when all of them were accepted, so a retry
    // starts from the command line's values again.
    CheckSettings settings = s.settings;
    take_project_file(s, root_folder(params), settings);
    std::string bad;
    if (const json* options = member(params, "initializationOptions");
        options != nullptr && !take_settings(*options, settings, &bad)) {
        return error(invalid_params, "initializationOptions: " + bad + " has the wrong type");
    }
    s.settings = settings;
    std::string message;
    s.lists_loaded = adapter_load(s.lists, s.settings, &message) == CheckStatus::ok;
    // The server runs even when the lists did not load. Documents are then tracked but get empty
    // diagnostics, and a later change of the configuration can load the lists.
    s.state = ServerState::running;
    // Change kind 2 asks the editor for edits by range, which did_change applies one by one. The
    // encoding named here must match s.encoding, since every later position is read and written
    // with it.
    json capabilities{
        {"positionEncoding", s.encoding == PositionEncoding::utf8 ? "utf-8" : "utf-16"},
        {"textDocumentSync",
         {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
        {"codeActionProvider", {{"codeActionKinds", json::array({"quickfix"})}}},
        {"executeCommandProvider", {{"commands", json::array({lsp_add_word_command})}}},
    };
    Reply r =
        result(json{{"capabilities", std::move(capabilities)},
                    {"serverInfo", {{"name", "spelvane-lsp"}, {"version", SPELVANE_VERSION}}}});
    if (!s.lists_loaded) r.message = message;  // shown after the answer
    return r;
}

// The candidate index is made when a code action first needs it, so that the diagnostics of
// the first document need not wait for it; it is made again after the lists change.
Suggester* suggester_of(Server& s) {
    // A separate flag, not the pointer, records that the index was made, so a null result would
    // not be computed again at each code action. Without loaded lists nothing is made and the flag
    // stays false.
    if (!s.suggester_made && s.lists_loaded) {
        s.suggester = suggestions_create(s.lists);
        s.suggester_made = true;
    }
    return s.suggester;
}

// To be called whenever s.lists changes or is released, since the index was built from it. The
// flag goes back to false, so the next code action that needs the index builds a new one.
void forget_suggestions(Server& s) {
    suggestions_destroy(s.suggester);
    s.suggester = nullptr;
    s.suggester_made = false;
}

// Every setting that affects loading or checking has to be compared here: one left out could be
// changed by the editor and did_change_configuration would return without applying it.
bool same_settings(const CheckSettings& a, const CheckSettings& b) {
    return a.info == b.info && a.word_lists == b.word_lists && a.personal_list == b.personal_list &&
           a.spell == b.spell && a.share == b.share && a.punctuation == b.punctuation &&
           a.capitals == b.capitals && a.case_sensitive == b.case_sensitive;
}

// The settings under "spelvane" of a changed configuration: the lists are loaded again when
// they differ, and every open document is checked again.
Reply did_change_configuration(Server& s, const json& params) {
    const json* settings = member(params, "settings");
    const json* ours = settings != nullptr ? member(*settings, "spelvane") : nullptr;
    // The notification may concern other settings of the editor; without a member of our own
    // nothing is done.
    if (ours == nullptr) return result(nullptr);
    // The changes go over the settings in force, so a member the editor leaves out keeps its value
    // from initialize or an earlier change.
    CheckSettings changed = s.settings;
    std::string bad;
    if (!take_settings(*ours, changed, &bad)) {
        return error(invalid_params, "settings: " + bad + " has the wrong type");
    }
    if (same_settings(changed, s.settings)) return result(nullptr);
    s.settings = changed;
    forget_suggestions(s);
    std::string message;
    s.lists_loaded = adapter_load(s.lists, s.settings, &message) == CheckStatus::ok;
    if (!s.lists_loaded) show(s, message_error, message);
    // Clear this before the documents are checked again, so that a failure already seen under the
    // old settings is reported under the new ones.
    s.last_failure.clear();
    for (OpenDocument& od : s.documents) check_and_publish(s, od);
    return result(nullptr);
}

Reply did_open(Server& s, const json& params) {
    const json* doc = member(params, "textDocument");
    std::string uri;
    std::string language;
    std::string text;
    std::int64_t version = 0;
    if (doc == nullptr || !get_string(*doc, "uri", &uri) || !get_string(*doc, "text", &text)) {
        return error(invalid_params, "didOpen needs textDocument with uri and text");
    }
    // Language and version are optional: without them the language stays empty and the version 0,
    // and the results are not tested.
    get_string(*doc, "languageId", &language);
    get_integer(*doc, "version", &version);
    // Opening a URI that is already open reuses its entry, so s.documents holds at most one entry
    // for a URI and find_document has one answer.
    OpenDocument* od = find_document(s, uri);
    if (od == nullptr) {
        s.documents.push_back(OpenDocument{});
        od = &s.documents.back();
    }
    od->document.uri = uri;
    od->document.language_id = language;
    od->document.version = version;
    od->document.is_tex = document_is_tex(language, uri) == 1;
    document_set_text(od->document, std::move(text));
    // The old findings hold offsets into the text just replaced. A document that is not TeX
    // returns before the check, so they must go here.
    od->findings.clear();
    // The document stays in the list all the same, so later changes, saves and its closing find it
    // instead of failing as not open.
    if (!od->document.is_tex) {
        log(s, message_info, uri + " is not a TeX document (" + language + "); not checked");
        return result(nullptr);
    }
    check_and_publish(s, *od);
    return result(nullptr);
}

Reply did_change(Server& s, const json& params) {
    std::string uri;
    const json* changes = member(params, "contentChanges");
    if (!get_uri(params, &uri) || changes == nullptr || !changes->is_array()) {
        return error(invalid_params, "didChange needs textDocument and contentChanges");
    }
    OpenDocument* od = find_document(s, uri);
    if (od == nullptr) return error(invalid_params, uri + " is not open");
    // The changes apply in order to a copy: one that cannot apply leaves the document whole.
    Document changed = od->document;
    // Each range refers to the text left by the changes before it. On "abc", deleting characters 0
    // to 1 gives "bc", and a following insertion at 1 falls between b and c. An error on any
    // change returns before the copy is stored, so the earlier ones are dropped too.
    for (const json& c : *changes) {
        std::string text;
        if (!get_string(c, "text", &text)) return error(invalid_params, "a change without text");
        // A change without a range carries the whole new text and replaces what the copy held.
        if (const json* range = member(c, "range")) {
            LspRange r{};
            if (!get_range(*range, &r)) return error(invalid_params, "a change with a bad range");
            if (document_change(changed, r, text, s.encoding) != PositionStatus::ok) {
                return error(invalid_params,
                             "a change out of range in " + uri + "; the document stays as it was");
            }
        } else {
            document_set_text(changed, std::move(text));
        }
    }
    if (const json* doc = member(params, "textDocument")) {
        // A missing version leaves the number copied from the old document.
        get_integer(*doc, "version", &changed.version);
    }
    // Stored only after all changes have applied, and checked at once, because the findings still
    // belong to the text before.
    od->document = std::move(changed);
    check_and_publish(s, *od);
    return result(nullptr);
}

Reply did_save(Server& s, const json& params) {
    std::string uri;
    if (!get_uri(params, &uri)) return error(invalid_params, "didSave needs textDocument");
    OpenDocument* od = find_document(s, uri);
    if (od == nullptr) return error(invalid_params, uri + " is not open");
    std::string text;
    // The server does not ask for the text on saving, but takes it when a client sends it;
    // otherwise the text held from the changes is checked again.
    if (get_string(params, "text", &text)) document_set_text(od->document, std::move(text));
    check_and_publish(s, *od);
    return result(nullptr);
}

Reply did_close(Server& s, const json& params) {
    std::string uri;
    if (!get_uri(params, &uri)) return error(invalid_params, "didClose needs textDocument");
    const auto it = std::find_if(s.documents.begin(), s.documents.end(),
                                 [&](const OpenDocument& d) { return d.document.uri == uri; });
    if (it == s.documents.end()) return error(invalid_params, uri + " is not open");
    // Read before the erase, which destroys the entry the iterator refers to.
    const bool was_tex = it->document.is_tex;
    s.documents.erase(it);
    // The empty list takes the marks of the closed document away in the editor.
    if (was_tex) {
        notify(s, "textDocument/publishDiagnostics",
               json{{"uri", uri}, {"diagnostics", json::array()}});
    }
    return result(nullptr);
}

// Equal offsets give an empty range, which inserts the text without replacing anything; the ignore
// action uses that.
json text_edit(const Document& d, std::size_t begin, std::size_t end, const std::string& text,
               PositionEncoding e) {
    return json{{"range", range_json(d, begin, end, e)}, {"newText", text}};
}

json edit_action(const std::string& title, const json& diagnostic, const std::string& uri,
                 json edit) {
    // The JSON library turns a braced list of pairs that begin with a string into an object, so
    // "changes" becomes an object with the URI as its key and a list of one edit as its value.
    return json{{"title", title},
                {"kind", "quickfix"},
                {"diagnostics", json::array({diagnostic})},
                {"edit", {{"changes", {{uri, json::array({std::move(edit)})}}}}}};
}

Reply code_action(Server& s, const json& params) {
    std::string uri;
    LspRange range{};
    const json* r = member(params, "range");
    if (!get_uri(params, &uri) || r == nullptr || !get_range(*r, &range)) {
        return error(invalid_params, "codeAction needs textDocument and range");
    }
    OpenDocument* od = find_document(s, uri);
    if (od == nullptr) return error(invalid_params, uri + " is not open");
    json actions = json::array();
    if (!od->document.is_tex) return result(std::move(actions));
    const Document& d = od->document;
    std::size_t begin = 0;
    std::size_t end = 0;
    // Both ends must lie in the document and be in order; equal ends are a bare cursor and are
    // accepted.
    if (document_offset(d, range.start, s.encoding, &begin) != PositionStatus::ok ||
        document_offset(d, range.end, s.encoding, &end) != PositionStatus::ok || end < begin) {
        return error(invalid_params, "codeAction: the range is out of the document");
    }
    std::vector<std::string> suggestions;
    for (const Finding& f : od->findings) {
        // Touching counts as overlap. For a finding at 10 to 15, a cursor at 15 still gets its
        // actions (15 < 15 is false), while one at 16 does not.
        if (f.kind != FindingKind::unknown_word || f.begin > end || f.end < begin) continue;
        const json diagnostic = diagnostic_json(s, d, f);
        const std::string as_written = written(d, f);
        // The index is made here at the earliest, so a request that meets no unknown word does not
        // pay for it. Findings exist only after a successful check, so the lists are loaded at
        // this point.
        suggestions_for(suggester_of(s), f.word, as_written, d.text, suggestions);
        for (const std::string& w : suggestions) {
            json a = edit_action("Change to " + w, diagnostic, uri,
                                 text_edit(d, f.begin, f.end, w, s.encoding));
            // w is a reference into the vector, so comparing addresses picks out the first element
            // even if a later one had the same text. At most one action for each finding is
            // preferred.
            if (&w == &suggestions.front()) a["isPreferred"] = true;
            actions.push_back(std::move(a));
        }
        // This action carries a command instead of an edit: the editor sends it back through
        // workspace/executeCommand. Its argument is the finding's word, while the title shows the
        // word as written.
        actions.push_back(json{{"title", "Add " + as_written + " to the personal list"},
                               {"kind", "quickfix"},
                               {"diagnostics", json::array({diagnostic})},
                               {"command",
                                {{"title", "Add " + as_written + " to the personal list"},
                                 {"command", lsp_add_word_command},
                                 {"arguments", json::array({f.word, uri})}}}});
        std::size_t at = 0;
        // This call also sets at, the place of the insertion, so it must come before the edit that
        // reads it.
        const std::string inserted = finding_declaration_edit(d.text, as_written, &at);
        actions.push_back(edit_action("Ignore " + as_written + " in this document", diagnostic, uri,
                                      text_edit(d, at, at, inserted, s.encoding)));
    }
    return result(std::move(actions));
}

Reply execute_command(Server& s, const json& params) {
    std::string command;
    if (!get_string(params, "command", &command)) {
        return error(invalid_params, "executeCommand needs a command");
    }
    if (command != lsp_add_word_command) return error(invalid_params, "unknown command " + command);
    const json* arguments = member(params, "arguments");
    // Only the first argument is used. The URI that code_action sends after it is not needed,
    // because all open documents are checked again.
    if (arguments == nullptr || !arguments->is_array() || arguments->empty() ||
        !(*arguments)[0].is_string()) {
        return error(invalid_params, "the command needs the word");
    }
    const std::string word = (*arguments)[0].get<std::string>();
    // A word list holds one word a line, white space and its count: a word has neither
    // blanks nor control characters (a Ctrl-Z would end the list).
    if (word.empty() || std::any_of(word.begin(), word.end(), [](char c) {
            return static_cast<unsigned char>(c) <= ' ' || c == '\x7f';
        })) {
        return error(invalid_params, "not a word: " + word);
    }
    if (!s.lists_loaded) return error(request_failed, "the word lists are not loaded");
    std::string message;
    if (adapter_add_word(s.lists, word.c_str(), &message) != CheckStatus::ok) {
        return error(request_failed, message);
    }
    forget_suggestions(s);  // the new word is a candidate too
    // The added word may stand in other documents as well, so each open one gets fresh
    // diagnostics.
    for (OpenDocument& od : s.documents) check_and_publish(s, od);
    return result(nullptr);
}

using Method = Reply (*)(Server&, const json&);

struct MethodEntry {
    const char* name;
    Method method;
    // handle compares this with the presence of an id before it calls the method, so a wrong value
    // here would make the method unreachable for correct clients.
    bool request;  // answered; else a notification
};

// Nothing has to be done for initialized, but its entry lets handle tell a client that sends it
// with an id that it is a notification.
Reply ignore(Server&, const json&) { return result(nullptr); }
Reply shutdown(Server& s, const json&) {
    s.state = ServerState::shut_down;
    // Kept apart from the state, which exit overwrites: server_run needs to know at the end
    // whether shutdown ever came.
    s.shutdown_received = true;
    return result(nullptr);
}
Reply exit_server(Server& s, const json&) {
    s.state = ServerState::exited;
    return result(nullptr);
}

// The table is the only link from a method's name to its function. The names must be distinct,
// since the search in handle runs to the end and would take the last match.
constexpr MethodEntry methods[] = {
    {"initialize", initialize, true},
    {"initialized", ignore, false},
    {"shutdown", shutdown, true},
    {"exit", exit_server, false},
    {"textDocument/didOpen", did_open, false},
    {"textDocument/didChange", did_change, false},
    {"textDocument/didSave", did_save, false},
    {"textDocument/didClose", did_close, false},
    {"textDocument/codeAction", code_action, true},
    {"workspace/executeCommand", execute_command, true},
    {"workspace/didChangeConfiguration", did_change_configuration, false},
};

// Messages nest a few levels; a deeper one is refused before it is parsed, since copying and
// releasing a parsed value take stack in proportion to its depth.
constexpr std::size_t nesting_limit = 256;

// Counts open brackets outside strings in one pass, without recursion. 256 open levels are
// accepted and the 257th is refused. Whether brackets match in kind is left to the parser.
bool nested_too_deep(std::string_view body) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (in_string) {
            if (c == '\\') {
                // Skips the escaped character, so that the quote in "a\"[" does not end the string
                // and the bracket after it is not counted.
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > nesting_limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

void handle(Server& s, std::string_view body) {
    if (nested_too_deep(body)) {
        // The id is not known before parsing, so the answer carries null.
        return answer(s, nullptr, error(invalid_request, "a message nested too deeply"));
    }
    // With exceptions turned off, bad JSON gives a discarded value, which is tested next.
    const json m = json::parse(body, nullptr, false);
    if (m.is_discarded()) return answer(s, nullptr, error(parse_error, "malformed JSON"));
    if (!m.is_object()) return answer(s, nullptr, error(invalid_request, "not a JSON object"));
    const json* id = member(m, "id");
    // A null id is present and so refused here, as is a fractional one like 1.5; past this point
    // an id means a request, and no id a notification.
    if (id != nullptr && !id->is_number_integer() && !id->is_string()) {
        return answer(s, nullptr, error(invalid_request, "an id must be a number or a string"));
    }
    const json* method = member(m, "method");
    if (method == nullptr) {
        // An answer of the client to a request of ours; the server sends none.
        if (id != nullptr && (member(m, "result") != nullptr || member(m, "error") != nullptr))
            return;
        return answer(s, id != nullptr ? *id : json(nullptr),
                      error(invalid_request, "a message without a method"));
    }
    const json no_id = nullptr;
    const json& request_id = id != nullptr ? *id : no_id;
    if (!method->is_string()) return answer(s, request_id, error(invalid_request, "a bad method"));
    const std::string name = method->get<std::string>();
    const json* given = member(m, "params");
    if (given != nullptr && given->is_null()) given = nullptr;  // as some clients send it
    const json params = given != nullptr ? *given : json(nullptr);
    const bool is_request = id != nullptr;
    // Arrays pass, though the methods read their parameters by name: member finds nothing in an
    // array, so a method that needs a parameter reports it as missing.
    if (given != nullptr && !given->is_object() && !given->is_array()) {
        if (is_request) answer(s, request_id, error(invalid_params, "params must be structured"));
        return;
    }
    const MethodEntry* entry = nullptr;
    for (const MethodEntry& e : methods)
        if (name == e.name) entry = &e;
    // Until initialize has succeeded only it and exit go through, so no other method runs before
    // the encoding and the settings are fixed.
    if (s.state == ServerState::starting && name != "initialize" && name != "exit") {
        if (is_request) answer(s, request_id, error(server_not_initialized, "not initialized"));
        return;
    }
    // After shutdown only exit is accepted; a second shutdown is an error.
    if (s.state == ServerState::shut_down && name != "exit") {
        if (is_request) answer(s, request_id, error(invalid_request, "the server is shut down"));
        return;
    }
    if (entry == nullptr) {
        // Unknown notifications ($/cancelRequest, $/setTrace, ...) may be passed over.
        if (is_request) answer(s, request_id, error(method_not_found, "no method " + name));
        return;
    }
    // For example, textDocument/didOpen with id 7 gets an error under that id, and shutdown
    // without an id is only logged. In neither case does the method run.
    if (is_request != entry->request) {
        if (is_request) {
            answer(s, request_id, error(invalid_request, name + " is a notification"));
        } else {
            log(s, message_warning, name + " is a request and needs an id");
        }
        return;
    }
    const Reply r = entry->method(s, params);
    if (is_request) {
        answer(s, request_id, r);
        // The editor gets the result of initialize first and then the reason the lists did not
        // load, so that the failure does not stop the session.
        if (r.code == 0 && !r.message.empty()) show(s, message_error, r.message);
    } else if (r.code != 0) {
        // A notification has no answer: the editor's log gets what was wrong.
        log(s, message_warning, name + ": " + r.message);
    }
}

}  // namespace

// No list is read yet: initialize loads them once the project file and the editor's options have
// settled which ones. Until then s.lists is the empty adapter and lists_loaded is false.
Server server_create(const CheckSettings& settings) {
    return Server{
        .state = ServerState::starting,
        .shutdown_received = false,
        .encoding = PositionEncoding::utf16,
        .settings = settings,
        .lists = adapter_empty(),
        .lists_loaded = false,
        .suggester = nullptr,
        .suggester_made = false,
        .documents = {},
        .outgoing = {},
        .last_failure = std::string(),
    };
}

void server_release(Server& s) {
    // The index was built from the lists, so it goes before they are released.
    forget_suggestions(s);
    adapter_release(s.lists);
    s.lists_loaded = false;
}

// Handles one message body and leaves what is to be sent in s.outgoing; the caller writes and
// clears it.
void server_handle(Server& s, std::string_view body) {
    try {
        handle(s, body);
    } catch (const std::bad_alloc&) {
        s.outgoing.clear();
        // The message is a ready-made literal, so no JSON value has to be built while memory is
        // short.
        s.outgoing.emplace_back(
            R"({"jsonrpc":"2.0","method":"window/logMessage","params":{"type":1,)"
            R"("message":"Spelvane: out of memory"}})");
    } catch (const json::exception& e) {
        // Only a fault of the server itself gets here; a request still gets its answer.
        try {
            // The body is parsed again because the id was local to handle and is gone. If that
            // gives no object, member finds no id and the fault goes to the log.
            const json m = json::parse(body, nullptr, false);
            const json* id = member(m, "id");
            if (id != nullptr && (id->is_number_integer() || id->is_string())) {
                answer(s, *id, error(internal_error, e.what()));
            } else {
                log(s, message_error, std::string("internal error: ") + e.what());
            }
        } catch (...) {
        }
    }
}

// Reads, handles and writes one message at a time, so what one message caused is sent before the
// next is read. Returns the exit status: shutdown then exit gives 0, exit alone 1, and an input
// that ends after shutdown also 0.
int server_run(Server& s, std::FILE* in, std::FILE* out) {
    std::string body;
    bool written = true;
    while (s.state != ServerState::exited) {
        const FrameStatus frame = protocol_read(in, body);
        if (frame == FrameStatus::end_of_input) break;
        // protocol_read has already passed over the bad block, so the loop answers with a null id
        // and goes on to the next message.
        if (frame == FrameStatus::bad_header) {
            try {
                answer(s, nullptr, error(parse_error, "a message without a valid Content-Length"));
            } catch (const std::bad_alloc&) {
            }
        } else {
            server_handle(s, body);
        }
        // This also runs after exit, since the state is tested only at the top of the loop, so
        // messages still queued are written.
        for (const std::string& m : s.outgoing)
            if (protocol_write(out, m) == 0) written = false;
        s.outgoing.clear();
        if (!written) break;  // the editor is gone
    }
    return s.shutdown_received ? 0 : 1;
}

}  // namespace spelvane
