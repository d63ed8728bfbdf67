/*
 * Tests the web server's gatekeeping pieces one by one. WebAccess maps a pairing secret, given
 * directly or in a Cookie header, to control, view or no access, builds and reads the pairing link
 * and cookie, and checks Host and Origin against the server's own endpoints. PairingLimiter caps
 * failed pairing tries per address over a sliding minute, in a table of bounded size.
 * WebMessageDecoder turns one JSON edit message into an address and a value, or into a reason for
 * refusing it. WebOptions parses the --web endpoint, and PairingSecrets makes fresh secrets. Every
 * input is passed in, and the limiter is given its times, so no test depends on the clock or the
 * network.
 */
#include "web/PairingLimiter.h"
#include "web/WebAccess.h"
#include "web/WebMessageDecoder.h"
#include "web/WebOptions.h"

#include <gtest/gtest.h>

namespace
{
    using WebAccess::Level;

    // Fixed secrets, control first and view second, so the expected levels are known.
    const PairingSecrets secrets { "0123456789abcdef0123456789abcdef", "fedcba9876543210fedcba9876543210" };

    TEST (WebAccess, SecretsGiveTheirLevelAndNothingElseDoes)
    {
        // Matching is exact: one differing character, a prefix, one extra character, a change of
        // letter case and an empty secret all give none.
        const struct { const char* secret; Level level; } cases[] = {
            { "0123456789abcdef0123456789abcdef", Level::control },
            { "fedcba9876543210fedcba9876543210", Level::view },
            { "0123456789abcdef0123456789abcdee", Level::none },
            { "0123456789abcdef0123456789abcde", Level::none },     // a prefix
            { "0123456789abcdef0123456789abcdef0", Level::none },   // longer
            { "0123456789ABCDEF0123456789ABCDEF", Level::none },
            { "", Level::none },
        };

        for (const auto& c : cases)
            EXPECT_EQ (WebAccess::levelOfSecret (c.secret, secrets), c.level) << c.secret;
    }

    TEST (WebAccess, TheCookieHeaderIsReadByName)
    {
        // The cookie is found by its exact name, and blanks around the name and value are ignored.
        // Other cookies may sit around it. When the name appears twice, only the last value is
        // judged, so a valid first value followed by a wrong one gives none. A name with no value
        // gives none.
        const struct { const char* header; Level level; } cases[] = {
            { "tarn_pairing=0123456789abcdef0123456789abcdef", Level::control },
            { "a=1; tarn_pairing=fedcba9876543210fedcba9876543210; b=2", Level::view },
            { "  tarn_pairing = 0123456789abcdef0123456789abcdef  ", Level::control },
            { "tarn_pairing=0123456789abcdef0123456789abcdef; tarn_pairing=wrong", Level::none },   // the last counts
            { "xtarn_pairing=0123456789abcdef0123456789abcdef", Level::none },
            { "other=0123456789abcdef0123456789abcdef", Level::none },
            { "tarn_pairing", Level::none },
            { "", Level::none },
        };

        for (const auto& c : cases)
            EXPECT_EQ (WebAccess::levelOfCookieHeader (c.header, secrets), c.level) << c.header;
    }

    TEST (WebAccess, PairingLinkAndCookie)
    {
        // Only the path /pair with a key parameter yields a secret. An empty key yields an empty
        // string, which is distinct from no pairing target at all.
        EXPECT_EQ (WebAccess::pairingSecretOfTarget ("/pair?key=abc"), "abc");
        EXPECT_EQ (WebAccess::pairingSecretOfTarget ("/pair?key="), "");
        EXPECT_FALSE (WebAccess::pairingSecretOfTarget ("/pair"));
        EXPECT_FALSE (WebAccess::pairingSecretOfTarget ("/pairing?key=abc"));
        EXPECT_FALSE (WebAccess::pairingSecretOfTarget ("/?key=abc"));

        // The link is plain http to the given host and port, with the secret as the key parameter
        // that pairingSecretOfTarget reads back.
        const auto link = WebAccess::pairingLink ("127.0.0.1:8260", secrets.control.toStdString());
        EXPECT_EQ (link, "http://127.0.0.1:8260/pair?key=0123456789abcdef0123456789abcdef");

        // The cookie must begin with its name and value, and must carry HttpOnly and
        // SameSite=Strict.
        const auto cookie = WebAccess::pairingCookie ("abc");
        EXPECT_EQ (cookie.rfind ("tarn_pairing=abc;", 0), 0u);
        EXPECT_NE (cookie.find ("HttpOnly"), std::string::npos);
        EXPECT_NE (cookie.find ("SameSite=Strict"), std::string::npos);
    }

    TEST (WebAccess, OnlyTheServersOwnHostAndOriginPass)
    {
        const std::vector<std::string> own { "198.18.7.1:8260", "localhost:8260" };

        // Host is compared with own regardless of letter case. The port must be present and equal,
        // and the whole name must match, so an address that only shares a prefix fails.
        const struct { const char* host; bool passes; } hosts[] = {
            { "198.18.7.1:8260", true },
            { "LOCALHOST:8260", true },
            { "198.18.7.1", false },             // the port is part of the name
            { "198.18.7.1:8261", false },
            { "evil.example:8260", false },      // a rebound name
            { "198.18.7.10:8260", false },
            { "", false },
        };

        for (const auto& c : hosts)
            EXPECT_EQ (WebAccess::isOwnHost (c.host, own), c.passes) << c.host;

        const struct { const char* origin; bool passes; } origins[] = {
            { "http://198.18.7.1:8260", true },
            { "http://localhost:8260", true },
            { "https://198.18.7.1:8260", false },
            { "http://evil.example:8260", false },
            { "null", false },
            { "", false },
        };

        for (const auto& c : origins)
            EXPECT_EQ (WebAccess::isOwnOrigin (c.origin, own), c.passes) << c.origin;
    }

    // PairingLimiter takes the time as an argument, so the test drives it with made-up instants.
    // Failures at 0, 1, 2 … seconds use up the allowance, and at 30 s this address is refused
    // while another one is not. At 60 s the failure from 0 s is a minute old and frees one try,
    // which the new failure at 60 s uses up again.
    TEST (PairingLimiter, FiveFailuresAMinutePerAddress)
    {
        PairingLimiter limiter;
        const auto start = PairingLimiter::Clock::now();

        for (int i = 0; i < PairingLimiter::failuresPerMinute; ++i)
        {
            EXPECT_TRUE (limiter.mayTry ("198.18.7.20", start + std::chrono::seconds (i)));
            limiter.recordFailure ("198.18.7.20", start + std::chrono::seconds (i));
        }

        EXPECT_FALSE (limiter.mayTry ("198.18.7.20", start + std::chrono::seconds (30)));
        EXPECT_TRUE (limiter.mayTry ("198.18.7.21", start + std::chrono::seconds (30)));

        // The oldest failure a minute old frees one try.
        EXPECT_TRUE (limiter.mayTry ("198.18.7.20", start + std::chrono::seconds (60)));
        limiter.recordFailure ("198.18.7.20", start + std::chrono::seconds (60));
        EXPECT_FALSE (limiter.mayTry ("198.18.7.20", start + std::chrono::seconds (60)));
    }

    // With addressLimit distinct addresses recorded, a new address is refused while the table is
    // full. An address already in it may still try, since it has one failure. A minute later the
    // failures have aged out and the new address gets in.
    TEST (PairingLimiter, TheTableStaysBounded)
    {
        PairingLimiter limiter;
        const auto now = PairingLimiter::Clock::now();

        for (size_t i = 0; i < PairingLimiter::addressLimit; ++i)
            limiter.recordFailure ("a" + std::to_string (i), now);

        EXPECT_FALSE (limiter.mayTry ("new", now));
        EXPECT_TRUE (limiter.mayTry ("a1", now));
        EXPECT_TRUE (limiter.mayTry ("new", now + std::chrono::minutes (1)));
    }

    TEST (WebMessageDecoder, GoodEditsAreRead)
    {
        // The rack and the channel in the key come back as numbers, the control is found by its
        // name, and an integer value stays an integer.
        const auto pad = WebMessageDecoder::decode (R"({"rack":2,"key":"ch3.pad","value":1})");
        ASSERT_TRUE (pad.edit) << pad.error;
        EXPECT_EQ (pad.edit->address.rack, 2);
        EXPECT_EQ (pad.edit->address.channel, 3);
        EXPECT_STREQ (pad.edit->address.control->name, "pad");
        EXPECT_TRUE (pad.edit->value.isInt());
        EXPECT_EQ ((int) pad.edit->value, 1);

        // Field order is free, and a fractional value is held as a double.
        const auto gain = WebMessageDecoder::decode (R"({"value":41.5,"key":"ch8.gain","rack":8})");
        ASSERT_TRUE (gain.edit) << gain.error;
        EXPECT_TRUE (gain.edit->value.isDouble());

        // JSON escapes are decoded into the String's UTF-8 text.
        const auto name = WebMessageDecoder::decode (R"({"rack":1,"key":"ch1.name","value":"Kick \u00e9"})");
        ASSERT_TRUE (name.edit) << name.error;
        EXPECT_EQ (name.edit->value.toString(), juce::String (juce::CharPointer_UTF8 ("Kick \xc3\xa9")));

        // A key without the chN. prefix is accepted too.
        EXPECT_TRUE (WebMessageDecoder::decode (R"({"rack":1,"key":"mono","value":0})").edit);
    }

    TEST (WebMessageDecoder, AnythingElseIsRefusedWithAReason)
    {
        // The refused forms: not JSON or not an object, a missing or an extra field, and rack 0 or
        // 9. A rack written as a string or as 1.0 is refused, and so are channel 9, an unknown
        // control and a key that is not a string. A value that is an array, object, boolean, null
        // or too large a number is refused, as is a string that is not UTF-8.
        const char* const bad[] = {
            "",
            "{",
            "[1,2]",
            "\"text\"",
            "null",
            R"({"rack":1,"key":"ch3.pad"})",
            R"({"rack":1,"key":"ch3.pad","value":1,"extra":0})",
            R"({"rack":0,"key":"ch3.pad","value":1})",
            R"({"rack":9,"key":"ch3.pad","value":1})",
            R"({"rack":"1","key":"ch3.pad","value":1})",
            R"({"rack":1.0,"key":"ch3.pad","value":1})",
            R"({"rack":1,"key":"ch9.pad","value":1})",
            R"({"rack":1,"key":"ch3.nothing","value":1})",
            R"({"rack":1,"key":3,"value":1})",
            R"({"rack":1,"key":"ch3.pad","value":[1]})",
            R"({"rack":1,"key":"ch3.pad","value":{"a":1}})",
            R"({"rack":1,"key":"ch3.pad","value":true})",
            R"({"rack":1,"key":"ch3.pad","value":null})",
            R"({"rack":1,"key":"ch3.pad","value":99999999999})",
            "{\"rack\":1,\"key\":\"ch1.name\",\"value\":\"\xff\xfe\"}",   // not UTF-8
        };

        for (const auto* text : bad)
        {
            const auto decoded = WebMessageDecoder::decode (text);
            // Both are required: no edit, and a non-empty error to report.
            EXPECT_FALSE (decoded.edit) << text;
            EXPECT_TRUE (decoded.error.isNotEmpty()) << text;
        }

        // The padding alone is maximumSize bytes, so the message exceeds the limit even though its
        // form is valid.
        const std::string huge = R"({"rack":1,"key":"ch1.name","value":")" + std::string (WebMessageDecoder::maximumSize, 'a') + "\"}";
        EXPECT_FALSE (WebMessageDecoder::decode (huge).edit);
    }

    TEST (WebOptions, EndpointsAndErrors)
    {
        const auto portOnly = WebOptions::fromText ("8260");
        EXPECT_EQ (portOnly.options.address, "127.0.0.1");
        EXPECT_EQ (portOnly.options.port, 8260);

        const auto withAddress = WebOptions::fromText ("0.0.0.0:8080");
        EXPECT_EQ (withAddress.options.endpointText(), "0.0.0.0:8080");

        // Ports 0 and 65536 are out of range, and the address must be a four-part dotted number,
        // not a name. Every error starts with --web: .
        for (const auto* bad : { "0", "65536", "x", "1.2.3:80", "host:80" })
            EXPECT_TRUE (WebOptions::fromText (bad).error.startsWith ("--web: ")) << bad;
    }

    TEST (PairingSecrets, FreshSecretsAreLongRandomAndDistinct)
    {
        // Two calls must give well-formed secrets that differ within a pair and across the two
        // pairs.
        const auto a = PairingSecrets::make();
        const auto b = PairingSecrets::make();

        for (const auto& s : { a.control, a.view, b.control, b.view })
            EXPECT_TRUE (PairingSecrets::isWellFormed (s)) << s;

        EXPECT_NE (a.control, a.view);
        EXPECT_NE (a.control, b.control);
    }
}
