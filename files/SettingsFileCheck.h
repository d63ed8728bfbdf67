#pragma once

#include <string_view>

// The framework's XML reader hangs on some small inputs and crashes on others, and its properties file
// first tries a binary format of its own (which may be compressed). So a settings file reaches the
// framework only when it is in the layout the framework itself writes for the properties file: an
// optional byte-order mark and XML declaration, then <PROPERTIES> holding nothing but
// <VALUE name="..." val="..."/> elements and white space (or <PROPERTIES/>), then white space. Attribute
// values may use the five named references and numeric ones for characters that XML allows.
namespace SettingsFileCheck
{
    // A settings file holds 16 short values in well under a kilobyte.
    constexpr size_t largestFile = 8 * 1024;

    // True when the bytes are standard UTF-8 (OutsideText), at most largestFile long and in the layout
    // above.
    bool isReadable (std::string_view bytes);
}
