// The root document of a text that names none (find_root): the .tex files that begin a
// document in the text's folder and the folders above it and include the text, directly or
// through the files they include. The search is bounded in folders, entries, files and bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scanner.h"

namespace spelvane {

// The text's folder and at most this many folders in all, up to the one that holds .git or
// .spelvane; the user's home folder and / are never looked in.
inline constexpr std::int32_t root_search_folders = 4;
// Entries of one folder read at most.
inline constexpr std::size_t root_search_entries = 4096;
// Files opened by one search at most (the candidates and the files they include), each read
// up to root_search_bytes.
inline constexpr std::size_t root_search_files = 512;
inline constexpr std::size_t root_search_bytes = std::size_t{1} << 20;

// The root of the text, as a path from the text's folder ("chapters/../main.tex"): the first
// .tex file, nearest folder first and names in byte order, that is a document
// (document_is_document) and whose inclusions reach the text. Empty when none is found, when
// the text is no regular file or is a document itself, or when memory ran out.
std::string document_find_root(const Scanner& s, const char* text_name);

// Whether TeX text is a document of its own: it holds \documentclass or \begin{document}
// outside a comment. 1 or 0.
int document_is_document(std::string_view bytes);
// The same of the first bytes of a text when not `whole`: 1 only when the bytes behind them
// cannot change the answer (a command at their very end is not taken).
int document_is_document_within(std::string_view bytes, bool whole);

}  // namespace spelvane
