// The command forms of the characters from U+0080 to U+017F, and the conversions between UTF-8
// words and words in command form.
#include "letters.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace spelvane {

namespace {

// Latin-1 Supplement and Latin Extended-A. An accent character before its letter (\"a@) where
// the accent has one, the accent command and the letter (\v@c) where it is a letter, the
// command of a special letter (\ss@); the symbols name the command of their glyph, each of
// which ends a word.
constexpr LetterForm forms[] = {
    {0x00A0, LetterKind::delimiter, R"(\nobreakspace@)"},        // no-break space
    {0x00A1, LetterKind::delimiter, R"(\textexclamdown@)"},      // ¡
    {0x00A2, LetterKind::delimiter, R"(\textcent@)"},            // ¢
    {0x00A3, LetterKind::delimiter, R"(\pounds@)"},              // £
    {0x00A4, LetterKind::delimiter, R"(\textcurrency@)"},        // ¤
    {0x00A5, LetterKind::delimiter, R"(\textyen@)"},             // ¥
    {0x00A6, LetterKind::delimiter, R"(\textbrokenbar@)"},       // ¦
    {0x00A7, LetterKind::delimiter, R"(\S@)"},                   // §
    {0x00A8, LetterKind::delimiter, R"(\textasciidieresis@)"},   // ¨
    {0x00A9, LetterKind::delimiter, R"(\copyright@)"},           // ©
    {0x00AA, LetterKind::delimiter, R"(\textordfeminine@)"},     // ª
    {0x00AB, LetterKind::delimiter, R"(\guillemotleft@)"},       // «
    {0x00AC, LetterKind::delimiter, R"(\textlnot@)"},            // ¬
    {0x00AD, LetterKind::hyphen, R"(\-@)"},                      // soft hyphen
    {0x00AE, LetterKind::delimiter, R"(\textregistered@)"},      // ®
    {0x00AF, LetterKind::delimiter, R"(\textasciimacron@)"},     // ¯
    {0x00B0, LetterKind::delimiter, R"(\textdegree@)"},          // °
    {0x00B1, LetterKind::delimiter, R"(\textpm@)"},              // ±
    {0x00B2, LetterKind::delimiter, R"(\texttwosuperior@)"},     // ²
    {0x00B3, LetterKind::delimiter, R"(\textthreesuperior@)"},   // ³
    {0x00B4, LetterKind::delimiter, R"(\textasciiacute@)"},      // ´
    {0x00B5, LetterKind::delimiter, R"(\textmu@)"},              // µ
    {0x00B6, LetterKind::delimiter, R"(\P@)"},                   // ¶
    {0x00B7, LetterKind::delimiter, R"(\textperiodcentered@)"},  // ·
    {0x00B8, LetterKind::delimiter, R"(\textcedilla@)"},         // ¸
    {0x00B9, LetterKind::delimiter, R"(\textonesuperior@)"},     // ¹
    {0x00BA, LetterKind::delimiter, R"(\textordmasculine@)"},    // º
    {0x00BB, LetterKind::delimiter, R"(\guillemotright@)"},      // »
    {0x00BC, LetterKind::delimiter, R"(\textonequarter@)"},      // ¼
    {0x00BD, LetterKind::delimiter, R"(\textonehalf@)"},         // ½
    {0x00BE, LetterKind::delimiter, R"(\textthreequarters@)"},   // ¾
    {0x00BF, LetterKind::delimiter, R"(\textquestiondown@)"},    // ¿
    {0x00C0, LetterKind::letter, R"(\`A@)"},                     // À
    {0x00C1, LetterKind::letter, R"(\'A@)"},                     // Á
    {0x00C2, LetterKind::letter, R"(\^A@)"},                     // Â
    {0x00C3, LetterKind::letter, R"(\~A@)"},                     // Ã
    {0x00C4, LetterKind::letter, R"(\"A@)"},                     // Ä
    {0x00C5, LetterKind::letter, R"(\AA@)"},                     // Å
    {0x00C6, LetterKind::letter, R"(\AE@)"},                     // Æ
    {0x00C7, LetterKind::letter, R"(\c@C)"},                     // Ç
    {0x00C8, LetterKind::letter, R"(\`E@)"},                     // È
    {0x00C9, LetterKind::letter, R"(\'E@)"},                     // É
    {0x00CA, LetterKind::letter, R"(\^E@)"},                     // Ê
    {0x00CB, LetterKind::letter, R"(\"E@)"},                     // Ë
    {0x00CC, LetterKind::letter, R"(\`I@)"},                     // Ì
    {0x00CD, LetterKind::letter, R"(\'I@)"},                     // Í
    {0x00CE, LetterKind::letter, R"(\^I@)"},                     // Î
    {0x00CF, LetterKind::letter, R"(\"I@)"},                     // Ï
    {0x00D0, LetterKind::letter, R"(\DH@)"},                     // Ð
    {0x00D1, LetterKind::letter, R"(\~N@)"},                     // Ñ
    {0x00D2, LetterKind::letter, R"(\`O@)"},                     // Ò
    {0x00D3, LetterKind::letter, R"(\'O@)"},                     // Ó
    {0x00D4, LetterKind::letter, R"(\^O@)"},                     // Ô
    {0x00D5, LetterKind::letter, R"(\~O@)"},                     // Õ
    {0x00D6, LetterKind::letter, R"(\"O@)"},                     // Ö
    {0x00D7, LetterKind::delimiter, R"(\texttimes@)"},           // ×
    {0x00D8, LetterKind::letter, R"(\O@)"},                      // Ø
    {0x00D9, LetterKind::letter, R"(\`U@)"},                     // Ù
    {0x00DA, LetterKind::letter, R"(\'U@)"},                     // Ú
    {0x00DB, LetterKind::letter, R"(\^U@)"},                     // Û
    {0x00DC, LetterKind::letter, R"(\"U@)"},                     // Ü
    {0x00DD, LetterKind::letter, R"(\'Y@)"},                     // Ý
    {0x00DE, LetterKind::letter, R"(\TH@)"},                     // Þ
    {0x00DF, LetterKind::letter, R"(\ss@)"},                     // ß
    {0x00E0, LetterKind::letter, R"(\`a@)"},                     // à
    {0x00E1, LetterKind::letter, R"(\'a@)"},                     // á
    {0x00E2, LetterKind::letter, R"(\^a@)"},                     // â
    {0x00E3, LetterKind::letter, R"(\~a@)"},                     // ã
    {0x00E4, LetterKind::letter, R"(\"a@)"},                     // ä
    {0x00E5, LetterKind::letter, R"(\aa@)"},                     // å
    {0x00E6, LetterKind::letter, R"(\ae@)"},                     // æ
    {0x00E7, LetterKind::letter, R"(\c@c)"},                     // ç
    {0x00E8, LetterKind::letter, R"(\`e@)"},                     // è
    {0x00E9, LetterKind::letter, R"(\'e@)"},                     // é
    {0x00EA, LetterKind::letter, R"(\^e@)"},                     // ê
    {0x00EB, LetterKind::letter, R"(\"e@)"},                     // ë
    {0x00EC, LetterKind::letter, R"(\`i@)"},                     // ì
    {0x00ED, LetterKind::letter, R"(\'i@)"},                     // í
    {0x00EE, LetterKind::letter, R"(\^i@)"},                     // î
    {0x00EF, LetterKind::letter, R"(\"i@)"},                     // ï
    {0x00F0, LetterKind::letter, R"(\dh@)"},                     // ð
    {0x00F1, LetterKind::letter, R"(\~n@)"},                     // ñ
    {0x00F2, LetterKind::letter, R"(\`o@)"},                     // ò
    {0x00F3, LetterKind::letter, R"(\'o@)"},                     // ó
    {0x00F4, LetterKind::letter, R"(\^o@)"},                     // ô
    {0x00F5, LetterKind::letter, R"(\~o@)"},                     // õ
    {0x00F6, LetterKind::letter, R"(\"o@)"},                     // ö
    {0x00F7, LetterKind::delimiter, R"(\textdiv@)"},             // ÷
    {0x00F8, LetterKind::letter, R"(\o@)"},                      // ø
    {0x00F9, LetterKind::letter, R"(\`u@)"},                     // ù
    {0x00FA, LetterKind::letter, R"(\'u@)"},                     // ú
    {0x00FB, LetterKind::letter, R"(\^u@)"},                     // û
    {0x00FC, LetterKind::letter, R"(\"u@)"},                     // ü
    {0x00FD, LetterKind::letter, R"(\'y@)"},                     // ý
    {0x00FE, LetterKind::letter, R"(\th@)"},                     // þ
    {0x00FF, LetterKind::letter, R"(\"y@)"},                     // ÿ
    {0x0100, LetterKind::letter, R"(\=A@)"},                     // Ā
    {0x0101, LetterKind::letter, R"(\=a@)"},                     // ā
    {0x0102, LetterKind::letter, R"(\u@A)"},                     // Ă
    {0x0103, LetterKind::letter, R"(\u@a)"},                     // ă
    {0x0104, LetterKind::letter, R"(\k@A)"},                     // Ą
    {0x0105, LetterKind::letter, R"(\k@a)"},                     // ą
    {0x0106, LetterKind::letter, R"(\'C@)"},                     // Ć
    {0x0107, LetterKind::letter, R"(\'c@)"},                     // ć
    {0x0108, LetterKind::letter, R"(\^C@)"},                     // Ĉ
    {0x0109, LetterKind::letter, R"(\^c@)"},                     // ĉ
    {0x010A, LetterKind::letter, R"(\.C@)"},                     // Ċ
    {0x010B, LetterKind::letter, R"(\.c@)"},                     // ċ
    {0x010C, LetterKind::letter, R"(\v@C)"},                     // Č
    {0x010D, LetterKind::letter, R"(\v@c)"},                     // č
    {0x010E, LetterKind::letter, R"(\v@D)"},                     // Ď
    {0x010F, LetterKind::letter, R"(\v@d)"},                     // ď
    {0x0110, LetterKind::letter, R"(\DJ@)"},                     // Đ
    {0x0111, LetterKind::letter, R"(\dj@)"},                     // đ
    {0x0112, LetterKind::letter, R"(\=E@)"},                     // Ē
    {0x0113, LetterKind::letter, R"(\=e@)"},                     // ē
    {0x0114, LetterKind::letter, R"(\u@E)"},                     // Ĕ
    {0x0115, LetterKind::letter, R"(\u@e)"},                     // ĕ
    {0x0116, LetterKind::letter, R"(\.E@)"},                     // Ė
    {0x0117, LetterKind::letter, R"(\.e@)"},                     // ė
    {0x0118, LetterKind::letter, R"(\k@E)"},                     // Ę
    {0x0119, LetterKind::letter, R"(\k@e)"},                     // ę
    {0x011A, LetterKind::letter, R"(\v@E)"},                     // Ě
    {0x011B, LetterKind::letter, R"(\v@e)"},                     // ě
    {0x011C, LetterKind::letter, R"(\^G@)"},                     // Ĝ
    {0x011D, LetterKind::letter, R"(\^g@)"},                     // ĝ
    {0x011E, LetterKind::letter, R"(\u@G)"},                     // Ğ
    {0x011F, LetterKind::letter, R"(\u@g)"},                     // ğ
    {0x0120, LetterKind::letter, R"(\.G@)"},                     // Ġ
    {0x0121, LetterKind::letter, R"(\.g@)"},                     // ġ
    {0x0122, LetterKind::letter, R"(\c@G)"},                     // Ģ
    {0x0123, LetterKind::letter, R"(\c@g)"},                     // ģ
    {0x0124, LetterKind::letter, R"(\^H@)"},                     // Ĥ
    {0x0125, LetterKind::letter, R"(\^h@)"},                     // ĥ
    {0x0126, LetterKind::letter, nullptr},                       // Ħ
    {0x0127, LetterKind::letter, nullptr},                       // ħ
    {0x0128, LetterKind::letter, R"(\~I@)"},                     // Ĩ
    {0x0129, LetterKind::letter, R"(\~i@)"},                     // ĩ
    {0x012A, LetterKind::letter, R"(\=I@)"},                     // Ī
    {0x012B, LetterKind::letter, R"(\=i@)"},                     // ī
    {0x012C, LetterKind::letter, R"(\u@I)"},                     // Ĭ
    {0x012D, LetterKind::letter, R"(\u@i)"},                     // ĭ
    {0x012E, LetterKind::letter, R"(\k@I)"},                     // Į
    {0x012F, LetterKind::letter, R"(\k@i)"},                     // į
    {0x0130, LetterKind::letter, R"(\.I@)"},                     // İ
    {0x0131, LetterKind::letter, R"(\i@)"},                      // ı
    {0x0132, LetterKind::letter, R"(\IJ@)"},                     // Ĳ
    {0x0133, LetterKind::letter, R"(\ij@)"},                     // ĳ
    {0x0134, LetterKind::letter, R"(\^J@)"},                     // Ĵ
    {0x0135, LetterKind::letter, R"(\^j@)"},                     // ĵ
    {0x0136, LetterKind::letter, R"(\c@K)"},                     // Ķ
    {0x0137, LetterKind::letter, R"(\c@k)"},                     // ķ
    {0x0138, LetterKind::letter, nullptr},                       // ĸ
    {0x0139, LetterKind::letter, R"(\'L@)"},                     // Ĺ
    {0x013A, LetterKind::letter, R"(\'l@)"},                     // ĺ
    {0x013B, LetterKind::letter, R"(\c@L)"},                     // Ļ
    {0x013C, LetterKind::letter, R"(\c@l)"},                     // ļ
    {0x013D, LetterKind::letter, R"(\v@L)"},                     // Ľ
    {0x013E, LetterKind::letter, R"(\v@l)"},                     // ľ
    {0x013F, LetterKind::letter, nullptr},                       // Ŀ
    {0x0140, LetterKind::letter, nullptr},                       // ŀ
    {0x0141, LetterKind::letter, R"(\L@)"},                      // Ł
    {0x0142, LetterKind::letter, R"(\l@)"},                      // ł
    {0x0143, LetterKind::letter, R"(\'N@)"},                     // Ń
    {0x0144, LetterKind::letter, R"(\'n@)"},                     // ń
    {0x0145, LetterKind::letter, R"(\c@N)"},                     // Ņ
    {0x0146, LetterKind::letter, R"(\c@n)"},                     // ņ
    {0x0147, LetterKind::letter, R"(\v@N)"},                     // Ň
    {0x0148, LetterKind::letter, R"(\v@n)"},                     // ň
    {0x0149, LetterKind::letter, nullptr},                       // ŉ
    {0x014A, LetterKind::letter, R"(\NG@)"},                     // Ŋ
    {0x014B, LetterKind::letter, R"(\ng@)"},                     // ŋ
    {0x014C, LetterKind::letter, R"(\=O@)"},                     // Ō
    {0x014D, LetterKind::letter, R"(\=o@)"},                     // ō
    {0x014E, LetterKind::letter, R"(\u@O)"},                     // Ŏ
    {0x014F, LetterKind::letter, R"(\u@o)"},                     // ŏ
    {0x0150, LetterKind::letter, R"(\H@O)"},                     // Ő
    {0x0151, LetterKind::letter, R"(\H@o)"},                     // ő
    {0x0152, LetterKind::letter, R"(\OE@)"},                     // Œ
    {0x0153, LetterKind::letter, R"(\oe@)"},                     // œ
    {0x0154, LetterKind::letter, R"(\'R@)"},                     // Ŕ
    {0x0155, LetterKind::letter, R"(\'r@)"},                     // ŕ
    {0x0156, LetterKind::letter, R"(\c@R)"},                     // Ŗ
    {0x0157, LetterKind::letter, R"(\c@r)"},                     // ŗ
    {0x0158, LetterKind::letter, R"(\v@R)"},                     // Ř
    {0x0159, LetterKind::letter, R"(\v@r)"},                     // ř
    {0x015A, LetterKind::letter, R"(\'S@)"},                     // Ś
    {0x015B, LetterKind::letter, R"(\'s@)"},                     // ś
    {0x015C, LetterKind::letter, R"(\^S@)"},                     // Ŝ
    {0x015D, LetterKind::letter, R"(\^s@)"},                     // ŝ
    {0x015E, LetterKind::letter, R"(\c@S)"},                     // Ş
    {0x015F, LetterKind::letter, R"(\c@s)"},                     // ş
    {0x0160, LetterKind::letter, R"(\v@S)"},                     // Š
    {0x0161, LetterKind::letter, R"(\v@s)"},                     // š
    {0x0162, LetterKind::letter, R"(\c@T)"},                     // Ţ
    {0x0163, LetterKind::letter, R"(\c@t)"},                     // ţ
    {0x0164, LetterKind::letter, R"(\v@T)"},                     // Ť
    {0x0165, LetterKind::letter, R"(\v@t)"},                     // ť
    {0x0166, LetterKind::letter, nullptr},                       // Ŧ
    {0x0167, LetterKind::letter, nullptr},                       // ŧ
    {0x0168, LetterKind::letter, R"(\~U@)"},                     // Ũ
    {0x0169, LetterKind::letter, R"(\~u@)"},                     // ũ
    {0x016A, LetterKind::letter, R"(\=U@)"},                     // Ū
    {0x016B, LetterKind::letter, R"(\=u@)"},                     // ū
    {0x016C, LetterKind::letter, R"(\u@U)"},                     // Ŭ
    {0x016D, LetterKind::letter, R"(\u@u)"},                     // ŭ
    {0x016E, LetterKind::letter, R"(\r@U)"},                     // Ů
    {0x016F, LetterKind::letter, R"(\r@u)"},                     // ů
    {0x0170, LetterKind::letter, R"(\H@U)"},                     // Ű
    {0x0171, LetterKind::letter, R"(\H@u)"},                     // ű
    {0x0172, LetterKind::letter, R"(\k@U)"},                     // Ų
    {0x0173, LetterKind::letter, R"(\k@u)"},                     // ų
    {0x0174, LetterKind::letter, R"(\^W@)"},                     // Ŵ
    {0x0175, LetterKind::letter, R"(\^w@)"},                     // ŵ
    {0x0176, LetterKind::letter, R"(\^Y@)"},                     // Ŷ
    {0x0177, LetterKind::letter, R"(\^y@)"},                     // ŷ
    {0x0178, LetterKind::letter, R"(\"Y@)"},                     // Ÿ
    {0x0179, LetterKind::letter, R"(\'Z@)"},                     // Ź
    {0x017A, LetterKind::letter, R"(\'z@)"},                     // ź
    {0x017B, LetterKind::letter, R"(\.Z@)"},                     // Ż
    {0x017C, LetterKind::letter, R"(\.z@)"},                     // ż
    {0x017D, LetterKind::letter, R"(\v@Z)"},                     // Ž
    {0x017E, LetterKind::letter, R"(\v@z)"},                     // ž
    {0x017F, LetterKind::letter, nullptr},                       // ſ
};

// letters_form finds a row by subtracting 0xA0 from the code, so the table needs one row for each
// code from U+00A0 to U+017F, in order, even where a letter has no command and its text is null.
// That makes 384 - 160 = 224 rows. Only their number is checked here: two rows exchanged would
// still compile and give the wrong letters.
static_assert(std::size(forms) == 0x180 - 0xA0);

// The letters' command forms by their byte after the backslash, for letters_to_utf8: each
// chain holds the rows of one byte in the order of the table, so the first form that a word
// begins with is found as a walk through the whole table would find it.
struct LetterIndex {
    // Row numbers are stored plus one, so that the zeros of a fresh index mean empty chains and
    // row 0 can still be named. For the byte 'A', the table has \AA@ in row 37 and \AE@ in row 38:
    // first['A'] is 38, next[37] is 39 and next[38] is 0.
    std::array<std::uint16_t, 256> first;  // 1 + the first row of the byte, 0 for none
    // The subscript is the plain row, counted from 0, while the value is one more than a row: a
    // walk subtracts one before each use.
    std::array<std::uint16_t, std::size(forms)> next;  // 1 + the next row of its chain, or 0
    // The bytes of the row's text without its terminator. It stays 0 for rows that are not
    // indexed, which no chain reaches. A length of 0 inside a chain would match every word and
    // consume nothing, and letters_to_utf8 would not come to an end.
    std::array<std::uint8_t, std::size(forms)> length;
};

// Symbols and the soft hyphen are left out, so letters_to_utf8 refuses a word that holds \S@ or
// \-@. Letters without a command, such as U+0126, must stay out because the index reads the second
// byte of each text it takes in.
constexpr bool is_indexed(const LetterForm& f) {
    return f.kind == LetterKind::letter && f.text != nullptr;
}

constexpr LetterIndex letter_index = [] {
    // The empty braces set every entry to 0, which the chains below rely on as their end mark.
    LetterIndex index{};
    // The rows are taken from last to first because each is put at the head of its chain, which
    // leaves the chain in the order of the table. The test comes before the decrement, so the body
    // sees 223 down to 0 and the unsigned counter is never used after it wraps.
    for (std::size_t i = std::size(forms); i-- > 0;) {
        if (!is_indexed(forms[i])) continue;
        const auto second = static_cast<unsigned char>(forms[i].text[1]);
        // The old head has to be saved as the successor before the next line overwrites it; the
        // other way round, the row would point to itself and the rest of the chain would be lost.
        index.next[i] = index.first[second];
        index.first[second] = static_cast<std::uint16_t>(i + 1);
        // The cast would cut off a length above 255 without a word; forms_fit_the_index refuses
        // such a table at compile time.
        index.length[i] =
            static_cast<std::uint8_t>(std::char_traits<char>::length(forms[i].text));
    }
    return index;
}();

// Every indexed form is a backslash and at least one byte more.
constexpr bool forms_fit_the_index() {
    // The tests rely on their order: is_indexed rules out a null text first, and the second byte
    // is looked at only when the first is a backslash, so that an empty text is not read past its
    // end.
    for (const LetterForm& f : forms)
        if (is_indexed(f) && (f.text[0] != '\\' || f.text[1] == '\0' ||
                              std::char_traits<char>::length(f.text) > 255))
            return false;
    return true;
}
// letters_to_utf8 consults the index only at a backslash and picks the chain by the byte after it.
// A form that began in another way would compile without this check and then never be found.
static_assert(forms_fit_the_index());

// The C1 control characters stand for no glyph; they end a word.
constexpr std::array<LetterForm, 32> controls = [] {
    std::array<LetterForm, 32> c{};
    // All 32 entries share one text, and only the code differs. As delimiters they are refused by
    // letters_from_utf8, just like the symbols of the table.
    for (char32_t i = 0; i < 32; ++i) c[i] = {0x80 + i, LetterKind::delimiter, R"(\textcontrol@)"};
    return c;
}();

}  // namespace

// Maps a code to its row by subtraction alone, without a search. The pointer leads into a constant
// table, so it stays valid for the whole run and is not to be freed. Null means that the code lies
// outside U+0080 to U+017F, ASCII included. A row that is found may still have a null text, which
// the caller has to test for itself.
const LetterForm* letters_form(char32_t code) {
    if (code >= 0x80 && code < 0xA0) return &controls[code - 0x80];
    // For é, 0xE9 - 0xA0 is 73, the row that holds \'e@.
    if (code >= 0xA0 && code < 0x180) return &forms[code - 0xA0];
    return nullptr;
}

// Reads one character from the front of `bytes` and returns how many bytes it takes, or 0 when
// they are empty, cut short or not valid UTF-8. `code` is written only on success: letters_to_utf8
// puts a fallback value there beforehand and depends on finding it untouched after a failure.
std::size_t letters_decode_utf8(std::string_view bytes, char32_t& code) {
    if (bytes.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    if (b0 < 0x80) {
        code = b0;
        return 1;
    }
    std::size_t length = 0;
    char32_t least = 0;  // the smallest code of this length: anything below is overlong
    // The ranges of the first byte leave out 0x80 to 0xBF, which can only continue a character,
    // 0xC0 and 0xC1, which could only begin overlong forms, and 0xF5 upwards, which would lie
    // beyond U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    // The shift leaves just the payload bits of the first byte: 0x1F for two bytes, 0x0F for
    // three, 0x07 for four. For C3 A9, 0xC3 gives 3, and the loop then makes 3 * 64 + 0x29 = 0xE9,
    // which is é.
    char32_t value = b0 & (0x7Fu >> length);
    // This must stand before the loop, which reads up to `length` bytes without looking at the
    // size again.
    if (bytes.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // A continuation byte has 10 as its two top bits; anything else, such as an ASCII letter
        // after 0xE9, means that the first byte did not begin a character.
        if ((b & 0xC0u) != 0x80u) return 0;
        value = (value << 6) | (b & 0x3Fu);
    }
    // Some sequences have well-formed bytes and still no valid code: E0 80 80 gives 0, below the
    // 0x800 that three bytes need; ED A0 80 gives the surrogate 0xD800; F4 90 80 80 gives
    // 0x110000.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    code = value;
    return length;
}

// Adds the character to what `out` already holds. The code is not checked: a surrogate would be
// written as three bytes that letters_decode_utf8 refuses. The callers in this module pass codes
// of the table, codes just decoded or the value of a single byte, which are all valid.
void letters_append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        // For é, 0xE9 >> 6 is 3, which gives 0xC3, and the low six bits, 0x29, give 0xA9.
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Turns a UTF-8 word into command form, so that café becomes caf\'e@. It is strict: one character
// that is not valid UTF-8 or has no letter command makes the whole word fail, and `out` then holds
// the part converted so far, which is of no use. An empty word succeeds with an empty result.
// `word` must not point into `out`, which is cleared before the word is read.
bool letters_from_utf8(std::string_view word, std::string& out) {
    out.clear();
    while (!word.empty()) {
        char32_t code = 0;
        const std::size_t length = letters_decode_utf8(word, code);
        // Unlike letters_to_utf8, a stray byte is not taken as ISO-8859-1 here; the word is
        // refused.
        if (length == 0) return false;
        word.remove_prefix(length);
        if (code < 0x80) {
            // A word list word holds no white space and no control character.
            if (code <= ' ' || code == 0x7F) return false;
            // A backslash is ASCII too and is copied like the rest, so a word that is already in
            // command form comes out unchanged.
            out.push_back(static_cast<char>(code));
            continue;
        }
        const LetterForm* form = letters_form(code);
        // Three cases are refused: a code from U+0180 upwards, which has no row; a symbol, control
        // or soft hyphen, such as ½, which is no letter; and a letter without a command, such as
        // ħ.
        if (form == nullptr || form->kind != LetterKind::letter || form->text == nullptr)
            return false;
        out += form->text;
    }
    return true;
}

// The way back from command form to UTF-8: stra\ss@e becomes straße. It fails only at a backslash
// that begins no indexed form, and `out` is then left incomplete. Other bytes are accepted as they
// come, white space included, since the checks of letters_from_utf8 are not repeated here. `word`
// must not point into `out`.
bool letters_to_utf8(std::string_view word, std::string& out) {
    out.clear();
    while (!word.empty()) {
        const auto b = static_cast<unsigned char>(word[0]);
        if (b == '\\') {
            // A backslash at the end of the word has no second byte to choose a chain by, and
            // reading one would go past the view.
            if (word.size() < 2) return false;
            // Here `row` is one more than the real row, so 0 can say that no form begins with this
            // byte or that the chain has run out.
            std::size_t row = letter_index.first[static_cast<unsigned char>(word[1])];
            // The whole text is compared, its @ included, which keeps short commands apart from
            // longer ones: \oe@ does not begin with \o@, so the walk goes on from ø to œ.
            while (row != 0 &&
                   !word.starts_with(std::string_view(forms[row - 1].text,
                                                      letter_index.length[row - 1])))
                row = letter_index.next[row - 1];
            if (row == 0) return false;
            letters_append_utf8(out, forms[row - 1].code);
            // Only the form itself is consumed. For \v@c that includes the letter after the @,
            // while for \"a@ the form ends at the @, and what follows is read as the next
            // character.
            word.remove_prefix(letter_index.length[row - 1]);
        } else if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            word.remove_prefix(1);
        } else {
            // The byte's own value is the fallback, as the codes of ISO-8859-1 are the same in
            // Unicode. A lone E9 before "t" cannot be decoded, keeps 0xE9 and is written as C3 A9.
            // The bytes C3 A9 do decode and come out as they were, so UTF-8 wins where both
            // readings are possible.
            char32_t code = b;  // ISO-8859-1 unless the bytes are valid UTF-8
            const std::size_t length = letters_decode_utf8(word, code);
            letters_append_utf8(out, code);
            // A failed decoding returns 0, but the one byte taken as ISO-8859-1 has been used up;
            // removing 0 would repeat the loop on it for ever.
            word.remove_prefix(length == 0 ? 1 : length);
        }
    }
    return true;
}

// Changes ASCII capitals in place, whatever the locale. On a word in command form this reaches
// accented letters as well: \"A@ becomes \"a@ and \AE@ becomes \ae@. Bytes from 0x80 upwards stay
// as they are, so a capital É written in UTF-8 is not lowered. The length does not change.
void letters_lowercase(std::string& word) {
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// Gives the answer that comparing two copies lowered by letters_lowercase would give, without
// making the copies, so its folding has to stay the same as there. \AE@ equals \ae@, but É and é
// in UTF-8 differ, as 0x89 and 0xA9 are not ASCII letters.
bool letters_same_folded(std::string_view a, std::string_view b) {
    // Folding keeps the length, so words of different sizes cannot be equal. The loop also needs
    // this, since it reads `b` up to the size of `a`.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace spelvane
