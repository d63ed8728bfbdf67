/*
 * Decides whether a settings file's bytes may be handed to the framework's properties reader. The
 * bytes must be no larger than largestFile, be standard UTF-8 (OutsideText), and follow a layout
 * that LayoutReader accepts from the first byte to the last. LayoutReader keeps one offset, at,
 * into the bytes, and its steps call one another in the file's order. The layout is an optional
 * byte-order mark, an optional XML declaration, and a PROPERTIES element that is empty or holds
 * only VALUE elements with quoted attributes, then white space.
 */
#include "files/SettingsFileCheck.h"

#include "model/OutsideText.h"

#include <cstdint>

namespace SettingsFileCheck
{
    namespace
    {
        bool isXmlSpace (char c)   { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
        bool isAsciiLetter (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
        bool isAsciiDigit (char c)  { return c >= '0' && c <= '9'; }

        // The characters XML 1.0 allows in a document.
        bool isXmlCharacter (std::uint32_t c)
        {
            return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff)
                || (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
        }

        // Reads the layout from the front of standard UTF-8 bytes; each step moves on only over what
        // it accepts.
        class LayoutReader
        {
        public:
            explicit LayoutReader (std::string_view bytesToRead) : bytes (bytesToRead) {}

            bool readsWholeFile()
            {
                // The mark is optional, so the result of take is ignored here.
                take ("\xef\xbb\xbf");
                skipSpace();

                // The declaration may be left out; only when "<?xml" is there must the rest of it
                // be valid.
                if (take ("<?xml") && ! declarationRest())
                    return false;

                skipSpace();

                if (! take ("<PROPERTIES"))
                    return false;

                skipSpace();

                // "<PROPERTIES/>", an element with no values, is accepted as a whole file.
                if (! take ("/>"))
                {
                    if (! take (">") || ! values() || ! take ("</PROPERTIES"))
                        return false;

                    skipSpace();

                    if (! take (">"))
                        return false;
                }

                skipSpace();
                // Any byte other than white space after the closing tag refuses the file.
                return at == bytes.size();
            }

        private:
            bool take (std::string_view word)
            {
                // substr stops at the end of the bytes, so a word that runs past the end fails to
                // match without reading beyond them.
                if (bytes.substr (at, word.size()) != word)
                    return false;

                at += word.size();
                return true;
            }

            bool skipSpace()
            {
                const auto from = at;

                while (at < bytes.size() && isXmlSpace (bytes[at]))
                    ++at;

                // Tells whether any space was skipped; values() needs this so that each attribute
                // has a blank before it.
                return at > from;
            }

            // Gives '\0' at the end; that byte is in none of the classes tested, so the loops that
            // scan with next() stop there.
            char next() const { return at < bytes.size() ? bytes[at] : '\0'; }

            // After "<?xml": printable ASCII other than the markup characters, then "?>". The framework
            // skips the declaration up to the first "?>" without reading it.
            bool declarationRest()
            {
                for (; at < bytes.size(); ++at)
                {
                    const char c = bytes[at];

                    // The first '?' must begin "?>"; a lone '?' refuses the file.
                    if (c == '?')
                        return take ("?>");

                    if (! (isXmlSpace (c) || (c >= 0x20 && c < 0x7f && c != '<' && c != '>' && c != '&')))
                        return false;
                }

                return false;
            }

            // <VALUE attributes/> elements and white space, up to "</".
            bool values()
            {
                for (;;)
                {
                    skipSpace();

                    // Stops before "</" and leaves it in place, so readsWholeFile can then require
                    // "</PROPERTIES".
                    if (bytes.substr (at, 2) == "</")
                        return true;

                    if (! take ("<VALUE"))
                        return false;

                    // "<VALUE name=\"Mac0\" val=\"x\"/>" reads two attributes; a blank that is not
                    // followed by a letter ends the loop, and "/>" must come next.
                    while (skipSpace() && isAsciiLetter (next()))
                        if (! attribute())
                            return false;

                    if (! take ("/>"))
                        return false;
                }
            }

            // name = "value" (or 'value'); the name of ASCII letters, digits, '_', '-', '.' and ':'.
            bool attribute()
            {
                while (isAsciiLetter (next()) || isAsciiDigit (next()) || next() == '_' || next() == '-'
                       || next() == '.' || next() == ':')
                    ++at;

                skipSpace();

                if (! take ("="))
                    return false;

                skipSpace();
                const char quote = next();

                if (quote != '"' && quote != '\'')
                    return false;

                for (++at; at < bytes.size();)
                {
                    const char c = bytes[at];

                    if (c == quote)
                    {
                        ++at;
                        return true;
                    }

                    // A '<' inside a value is refused, and each '&' must start a reference.
                    if (c == '<' || ! (c == '&' ? reference() : character()))
                        return false;
                }

                return false;
            }

            bool character()
            {
                const auto lead = (std::uint8_t) bytes[at];
                // For the lead byte 0xC3, length is 2 and the mask 0x7f >> 2 = 0x1f gives 0x03;
                // with 0xA9 after it, (0x03 << 6) | 0x29 gives 0xE9.
                const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
                std::uint32_t c = length == 1 ? lead : lead & (0x7fu >> length);

                for (size_t i = 1; i < length; ++i)
                    c = (c << 6) | ((std::uint8_t) bytes[at + i] & 0x3fu);

                at += length;
                // Refuses characters that XML does not allow, such as U+0001, even when they are
                // valid UTF-8.
                return isXmlCharacter (c);
            }

            // &amp; &lt; &gt; &quot; &apos;, or &#digits; / &#xhex; naming a character XML allows.
            bool reference()
            {
                for (auto named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
                    if (take (named))
                        return true;

                if (! take ("&#"))
                    return false;

                const bool hex = take ("x");
                std::uint32_t c = 0;
                size_t digits = 0;

                // At most eight digits are read; an eighth leaves digits at 8, which is refused
                // below. Eight hex digits still fit in 32 bits, so c cannot overflow.
                for (; digits <= 7 && at < bytes.size(); ++digits, ++at)
                {
                    const char d = bytes[at];
                    const int value = isAsciiDigit (d) ? d - '0'
                                    : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                                    : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                    : -1;

                    if (value < 0)
                        break;

                    c = c * (hex ? 16u : 10u) + (std::uint32_t) value;
                }

                // "&#x41;" passes with c = 0x41; "&#0;" fails the character test; "&#X41;" fails
                // because only a lowercase 'x' is taken, which leaves no digits.
                return digits > 0 && digits <= 7 && take (";") && isXmlCharacter (c);
            }

            const std::string_view bytes;
            size_t at = 0;
        };
    }

    bool isReadable (std::string_view bytes)
    {
        // The size is tested first, so a file that is too large is never scanned. The layout is
        // read only from bytes that passed the UTF-8 test.
        return bytes.size() <= largestFile && OutsideText::isStandard (bytes) && LayoutReader (bytes).readsWholeFile();
    }
}
