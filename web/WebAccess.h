#pragma once

#include "web/PairingSecrets.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The browser remote's access rules, apart from the network code: which secret a request carries (the
// pairing link's or the cookie's), which Host and Origin headers are the server's own, and the cookie
// the pairing sets. Pure functions; the server's thread calls them.
namespace WebAccess
{
    enum class Level { none, view, control };

    // The cookie that carries a paired browser's secret.
    constexpr std::string_view cookieName = "tarn_pairing";

    // The pairing link's path; the secret follows as "?key=SECRET".
    constexpr std::string_view pairingPath = "/pair";

    // What a secret allows; compared in constant time, so timing tells nothing of the right one.
    Level levelOfSecret (std::string_view secret, const PairingSecrets&);

    // What the cookie header of a request allows (the last cookie of that name counts).
    Level levelOfCookieHeader (std::string_view cookieHeader, const PairingSecrets&);

    // The secret a pairing request carries ("/pair?key=SECRET"), or nothing when the target is not a
    // pairing request.
    std::optional<std::string> pairingSecretOfTarget (std::string_view target);

    // The pairing link of one secret for a host "ADDR:PORT".
    std::string pairingLink (std::string_view host, std::string_view secret);

    // The Set-Cookie value that pairs a browser: HttpOnly, SameSite=Strict, for the whole site.
    std::string pairingCookie (std::string_view secret);

    // Whether a Host header names one of the hosts ("ADDR:PORT") the server listens on. A browser
    // sent to the server by another name (DNS rebinding) is refused.
    bool isOwnHost (std::string_view hostHeader, const std::vector<std::string>& ownHosts);

    // Whether an Origin header is a page of the server itself ("http://" and one of its hosts).
    bool isOwnOrigin (std::string_view originHeader, const std::vector<std::string>& ownHosts);
}
