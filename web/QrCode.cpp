/*
 * Turns a text into a grid of dark and light modules through libqrencode where the build has it.
 * It can also draw that grid as terminal text with half-block characters, padded by a quiet zone
 * of light modules.
 */
#include "web/QrCode.h"

#if TARN_HAS_QRENCODE
 #include <qrencode.h>
#endif

namespace QrCode
{
    std::optional<Modules> encode (const std::string& text)
    {
#if TARN_HAS_QRENCODE
        // Version 0 lets the library pick the smallest size that fits, in 8-bit mode with
        // case-sensitive encoding.
        auto* code = QRcode_encodeString (text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);

        if (code == nullptr)
            return std::nullopt;

        Modules modules;
        modules.size = code->width;

        for (int i = 0; i < code->width * code->width; ++i)
            modules.dark.push_back ((code->data[i] & 1) != 0);

        QRcode_free (code);
        return modules;
#else
        (void) text;
        return std::nullopt;
#endif
    }

    std::string terminalText (const std::string& text)
    {
        const auto modules = encode (text);

        if (! modules)
            return {};

        constexpr int quiet = 2;
        const int side = modules->size + 2 * quiet;
        const auto dark = [&] (int x, int y)
        {
            x -= quiet;
            y -= quiet;
            return x >= 0 && y >= 0 && x < modules->size && y < modules->size && modules->isDark (x, y);
        };

        // Light modules are drawn (the terminal's background is taken as dark), two rows per line.
        std::string drawn;

        for (int y = 0; y < side; y += 2)
        {
            for (int x = 0; x < side; ++x)
            {
                const bool upper = ! dark (x, y);
                // With an odd side the last line has no lower row, and that row counts as dark.
                // For example size 21 gives side 25 and 13 lines, and the last line draws row 24
                // alone.
                const bool lower = y + 1 < side && ! dark (x, y + 1);
                drawn += upper && lower ? "\u2588" : upper ? "\u2580" : lower ? "\u2584" : " ";
            }

            drawn += "\n";
        }

        return drawn;
    }
}
