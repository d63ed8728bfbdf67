/*
 * Works out the access a browser request carries and builds the pairing strings. It reads the
 * secret from a cookie header or from the pairing target and compares it against both stored
 * secrets. It checks whether Host and Origin headers name one of the server's own hosts. It also
 * builds the pairing link and the cookie that carries a secret.
 */
#include "web/WebAccess.h"

#include <algorithm>

namespace WebAccess
{
    namespace
    {
        bool equalInConstantTime (std::string_view a, std::string_view b)
        {
            if (a.size() != b.size())
                return false;

            // Differences are ORed into one byte instead of returning at the first mismatch. Texts
            // of equal length therefore take the same time however many of their characters match.
            unsigned char difference = 0;

            for (size_t i = 0; i < a.size(); ++i)
                difference |= (unsigned char) (a[i] ^ b[i]);

            return difference == 0;
        }

        std::string_view trimmed (std::string_view text)
        {
            while (! text.empty() && (text.front() == ' ' || text.front() == '\t'))
                text.remove_prefix (1);

            while (! text.empty() && (text.back() == ' ' || text.back() == '\t'))
                text.remove_suffix (1);

            return text;
        }

        std::string lowerCase (std::string_view text)
        {
            std::string lower (text);
            std::transform (lower.begin(), lower.end(), lower.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
            return lower;
        }
    }

    Level levelOfSecret (std::string_view secret, const PairingSecrets& secrets)
    {
        // Both are compared whichever matches, so the time taken does not tell which one did.
        const bool control = equalInConstantTime (secret, secrets.control.toStdString());
        const bool view = equalInConstantTime (secret, secrets.view.toStdString());

        // This is checked after both comparisons, so an empty secret takes the same path as any
        // other before it is refused.
        if (secret.empty())
            return Level::none;

        return control ? Level::control : (view ? Level::view : Level::none);
    }

    Level levelOfCookieHeader (std::string_view header, const PairingSecrets& secrets)
    {
        std::string_view found;

        while (! header.empty())
        {
            const auto end = header.find (';');
            const auto pair = trimmed (header.substr (0, end));
            // When there is no semicolon left, the rest of the header is the last pair. For "a=1;
            // tarn_pairing=x; tarn_pairing=y" the loop ends with "y", because later pairs
            // overwrite earlier ones.
            header = end == std::string_view::npos ? std::string_view() : header.substr (end + 1);

            const auto equals = pair.find ('=');

            if (equals != std::string_view::npos && trimmed (pair.substr (0, equals)) == cookieName)
                found = trimmed (pair.substr (equals + 1));
        }

        return levelOfSecret (found, secrets);
    }

    std::optional<std::string> pairingSecretOfTarget (std::string_view target)
    {
        const std::string prefix = std::string (pairingPath) + "?key=";

        // Only this exact prefix counts. "/pair?key=abc" gives "abc", but "/pair?x=1&key=abc"
        // gives nothing, and anything after the prefix, even further parameters, becomes part of
        // the secret.
        if (target.substr (0, prefix.size()) != prefix)
            return std::nullopt;

        return std::string (target.substr (prefix.size()));
    }

    std::string pairingLink (std::string_view host, std::string_view secret)
    {
        return "http://" + std::string (host) + std::string (pairingPath) + "?key=" + std::string (secret);
    }

    std::string pairingCookie (std::string_view secret)
    {
        // A Max-Age of 31536000 seconds is 365 days.
        return std::string (cookieName) + "=" + std::string (secret) + "; HttpOnly; SameSite=Strict; Path=/; Max-Age=31536000";
    }

    bool isOwnHost (std::string_view hostHeader, const std::vector<std::string>& ownHosts)
    {
        // The header is lower-cased and trimmed but the list is not, so list entries holding
        // capitals never match.
        const auto host = lowerCase (trimmed (hostHeader));
        return std::find (ownHosts.begin(), ownHosts.end(), host) != ownHosts.end();
    }

    bool isOwnOrigin (std::string_view originHeader, const std::vector<std::string>& ownHosts)
    {
        const auto origin = lowerCase (trimmed (originHeader));
        const std::string scheme = "http://";

        return origin.substr (0, scheme.size()) == scheme && isOwnHost (std::string_view (origin).substr (scheme.size()), ownHosts);
    }
}
