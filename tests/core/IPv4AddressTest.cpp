/*
 * Checks that formatting writes an address as four dotted decimal numbers, and that parsing
 * accepts only that exact form.
 */
#include "platform/IPv4Address.h"

#include <gtest/gtest.h>

TEST (IPv4Address, TextForms)
{
    EXPECT_EQ (formatAddress ({ 192, 168, 1, 20 }), "192.168.1.20");
    EXPECT_EQ (formatAddress ({ 0, 0, 0, 0 }), "0.0.0.0");
    EXPECT_EQ (formatAddress ({ 255, 255, 255, 255 }), "255.255.255.255");

    struct Case { const char* text; bool valid; };
    // Rejected texts include values over 255, too few or too many parts, signs, spaces at either
    // end and leading zeros.
    const Case cases[] = {
        { "127.0.0.1", true }, { "10.0.0.7", true }, { "255.255.255.255", true },
        { "192.168.1.300", false }, { "localhost", false }, { "1.2.3", false }, { "::1", false },
        { " 1.2.3.4", false }, { "1.2.3.4.5", false }, { "", false }, { "1.2.3.-4", false },
        { "01.2.3.4", false }, { "1.2.3.4 ", false }, { "1..3.4", false }, { "1234.1.1.1", false },
    };

    for (const auto& c : cases)
    {
        const auto parsed = parseAddress (c.text);
        EXPECT_EQ (parsed.has_value(), c.valid) << c.text;

        if (parsed)
        {
            // Each accepted text must format back to itself, so parsing may not accept a form that
            // formatting would write differently.
            EXPECT_EQ (formatAddress (*parsed), c.text);
        }
    }
}
