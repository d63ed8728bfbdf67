#pragma once

#include <optional>
#include <string>
#include <vector>

// QR codes of the pairing links (Debian's libqrencode). The Windows build has no libqrencode (no
// MinGW package exists, and the Setup dialog's link text serves there), so encode gives nothing.
namespace QrCode
{
    struct Modules
    {
        int size = 0;                // modules per side, without the quiet zone
        std::vector<bool> dark;      // size * size, row by row

        bool isDark (int x, int y) const { return dark[(size_t) (y * size + x)]; }
    };

    // The code of a text (error correction level M), or nothing when it cannot be made.
    std::optional<Modules> encode (const std::string& text);

    // The code drawn for a terminal with half-block characters (two rows of modules per line), dark
    // on light with a quiet zone of two modules; empty when it cannot be made.
    std::string terminalText (const std::string& text);
}
