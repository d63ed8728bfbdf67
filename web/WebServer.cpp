/*
 * Serves the browser remote over HTTP and WebSocket on one Asio thread, which Impl starts in its
 * constructor. Each accepted connection becomes an HttpSession that passes every request to
 * Impl::answer. When answer grants a page level, the socket goes to openPage and becomes a
 * PageSession. A PageSession registers in Impl's pages table, which holds weak pointers by id,
 * once its handshake succeeds, and leaves it when a read fails; beat, sendTo and sendToAll reach
 * pages only through that table. Calls from other threads are posted onto the server's context, so
 * the table, the limiter and the server's copy of the secrets are only touched on its thread.
 */
#include "web/WebServer.h"

#include "platform/Platform.h"
#include "web/PairingLimiter.h"
#include "web/WebAccess.h"
#include "web/WebPage.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json.hpp>

#include <deque>
#include <map>
#include <thread>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace
{
    using Request = http::request<http::string_body>;
    using Response = http::response<http::string_body>;
    using Shared = std::shared_ptr<const std::string>;

    // The answer to a request: a response, or the access of a page whose WebSocket it opens.
    struct Answer
    {
        // Ignored when page is set: the request's socket is then handed on instead of being
        // answered.
        Response response;
        std::optional<WebAccess::Level> page;
    };

    // Bounds the reading of each whole HTTP request, header and body, and is reset for every
    // request on a kept-alive connection.
    constexpr auto requestTimeout = std::chrono::seconds (30);
    constexpr std::string_view webSocketPath = "/ws";

    std::string secretOf (const juce::String& s) { return s.toStdString(); }
}

class PageSession;

//==============================================================================
struct WebServer::Impl
{
    Impl (WebOptions, PairingSecrets, Inbox&);

    void accept();
    Answer answer (const Request&, const std::string& peer);
    Response plain (const Request&, http::status, std::string_view text);
    void openPage (tcp::socket, Request, WebAccess::Level);
    void beat();

    const WebOptions served;
    Inbox& inbox;
    bool listening = false;
    juce::String failure;
    std::vector<std::string> hosts;

    // The secrets as this thread knows them: written at the start and then only on the server's thread
    // (setSecrets posts there). The links read the copy below, which only the owner's thread touches.
    PairingSecrets secrets;
    PairingSecrets linkSecrets;

    // Server thread only.
    PairingLimiter limiter;
    // Weak pointers, so the table keeps no session alive; a session lives as long as its pending
    // read or write handlers hold it.
    std::map<int, std::weak_ptr<PageSession>> pages;
    // Ids start at 1 and only increase, so a closed page's id is not given to a later page in this
    // server's life.
    int nextPage = 1;

    // Declared last: destroyed first, with the sessions its handlers hold, while the table above
    // still exists.
    asio::io_context context { 1 };
    tcp::acceptor acceptor { context };
    asio::steady_timer heartbeat { context };
    std::thread thread;
};

//==============================================================================
// One page's WebSocket: reads edits, writes what the server sends, in order, one write at a time.
class PageSession : public std::enable_shared_from_this<PageSession>
{
public:
    // The socket must already be past the HTTP upgrade request, which start needs in order to
    // finish the handshake.
    PageSession (tcp::socket socket, WebServer::Impl& s, int pageId, WebAccess::Level l)
        : ws (std::move (socket)), server (s), id (pageId), level (l)
    {
    }

    void start (const Request& request)
    {
        ws.set_option (websocket::stream_base::timeout::suggested (beast::role_type::server));
        // A larger message makes the read fail, which goes down received's error path and ends the
        // page.
        ws.read_message_max (WebMessageDecoder::maximumSize);
        ws.async_accept (request, [self = shared_from_this()] (beast::error_code error)
        {
            if (error)
                return;

            // Registered only after a successful handshake, so beat and sendToAll never write to a
            // half-open socket. The hello is queued before the inbox hears of the page, so
            // whatever the message thread sends in reply lands behind it.
            self->server.pages[self->id] = self;
            self->send (std::make_shared<const std::string> (boost::json::serialize (boost::json::object {
                { "type", "hello" }, { "access", self->level == WebAccess::Level::control ? "control" : "view" } })));
            self->server.inbox.pageOpened (self->id);
            self->read();
        });
    }

    // Runs on the server's thread only; callers from elsewhere go through sendTo or sendToAll,
    // which post here.
    void send (Shared message)
    {
        if (closing)
            return;

        // Closes with a policy error; close sets closing, so everything sent afterwards is
        // dropped.
        if (queue.size() >= WebServer::sendQueueLimit)
            return close (websocket::close_code::policy_error);

        queue.push_back (std::move (message));

        // A size of one means no write is in flight. Otherwise the running write's completion
        // picks this message up, which keeps writes one at a time and in order.
        if (queue.size() == 1)
            write();
    }

private:
    void read()
    {
        ws.async_read (buffer, [self = shared_from_this()] (beast::error_code error, size_t) { self->received (error); });
    }

    void received (beast::error_code error)
    {
        if (error)
        {
            // The error path is also how a page that the server closed ends, so erase and
            // pageClosed happen once per opened page.
            server.pages.erase (id);
            server.inbox.pageClosed (id);
            return;
        }

        const auto text = beast::buffers_to_string (buffer.data());
        // Emptied so that the next read starts on a clean buffer rather than appending to this
        // message.
        buffer.consume (buffer.size());

        if (! isWithinRate())
        {
            // The error is queued before close, so it is written first and the close follows once
            // the queue drains.
            send (std::make_shared<const std::string> (WebServer::errorMessage ("too many messages: closed")));
            close (websocket::close_code::policy_error);
            return read();
        }

        // The access check comes first, so a view-only page gets that reason even for binary or
        // malformed messages.
        if (level != WebAccess::Level::control)
            send (std::make_shared<const std::string> (WebServer::errorMessage ("view-only link: nothing can be changed")));
        else if (! ws.got_text())
            send (std::make_shared<const std::string> (WebServer::errorMessage ("text messages only")));
        else if (auto decoded = WebMessageDecoder::decode (text); decoded.edit)
            server.inbox.editArrived (id, std::move (*decoded.edit));
        else
            send (std::make_shared<const std::string> (WebServer::errorMessage (decoded.error)));

        read();
    }

    bool isWithinRate()
    {
        const auto now = std::chrono::steady_clock::now();

        // rateStart starts at the clock's epoch, so the first message opens a window. Example:
        // with a limit of 100, the 101st message within one second of the window's start fails.
        if (now - rateStart >= std::chrono::seconds (1))
        {
            rateStart = now;
            rateCount = 0;
        }

        return ++rateCount <= WebServer::messagesPerSecond;
    }

    void write()
    {
        // Every outgoing frame is sent as text, since everything queued is JSON.
        ws.text (true);
        ws.async_write (asio::buffer (*queue.front()), [self = shared_from_this()] (beast::error_code error, size_t)
        {
            if (error)
                return;

            // Popped only after the write completes, because the buffer being written is the front
            // string.
            self->queue.pop_front();

            if (! self->queue.empty())
                self->write();
            else if (self->closing)
                self->ws.async_close (self->closeCode, [self] (beast::error_code) {});
        });
    }

    // Closes once the messages already queued (an error that says why) are written.
    void close (websocket::close_code code)
    {
        if (closing)
            return;

        closing = true;
        closeCode = code;

        // With messages still queued, the write completion closes instead.
        if (queue.empty())
            ws.async_close (code, [self = shared_from_this()] (beast::error_code) {});
    }

    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    WebServer::Impl& server;
    const int id;
    const WebAccess::Level level;
    std::deque<Shared> queue;
    bool closing = false;
    // Remembered so that a close delayed behind pending writes uses the code given to close.
    websocket::close_reason closeCode;
    std::chrono::steady_clock::time_point rateStart;
    int rateCount = 0;
};

//==============================================================================
// One HTTP connection: requests answered in turn, until it closes or becomes a page's WebSocket.
class HttpSession : public std::enable_shared_from_this<HttpSession>
{
public:
    HttpSession (tcp::socket socket, WebServer::Impl& s) : stream (std::move (socket)), server (s)
    {
        beast::error_code error;
        const auto remote = stream.socket().remote_endpoint (error);
        // Names the client for the pairing limiter.
        peer = error ? std::string() : remote.address().to_string();
    }

    void read()
    {
        // A fresh parser for each request, since a request_parser parses only one message.
        parser.emplace();
        parser->header_limit (8192);
        parser->body_limit (4096);
        stream.expires_after (requestTimeout);
        http::async_read (stream, buffer, *parser, [self = shared_from_this()] (beast::error_code error, size_t)
        {
            if (! error)
                self->handle (self->parser->release());
        });
    }

private:
    void handle (Request request)
    {
        auto answer = server.answer (request, peer);

        if (answer.page)
        {
            // The request timeout must not cut the WebSocket, which start gives its own suggested
            // timeouts.
            stream.expires_never();
            return server.openPage (stream.release_socket(), std::move (request), *answer.page);
        }

        // Held in a shared pointer because async_write needs the response to outlive this call;
        // the handler's capture keeps it.
        auto kept = std::make_shared<Response> (std::move (answer.response));
        http::async_write (stream, *kept, [self = shared_from_this(), kept] (beast::error_code error, size_t)
        {
            // With no further read started, the last handler reference goes and the session is
            // freed.
            if (error || ! kept->keep_alive())
            {
                beast::error_code ignored;
                self->stream.socket().shutdown (tcp::socket::shutdown_send, ignored);
                return;
            }

            self->read();
        });
    }

    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    WebServer::Impl& server;
    std::string peer;
};

//==============================================================================
WebServer::Impl::Impl (WebOptions o, PairingSecrets s, Inbox& i)
    : served (std::move (o)), inbox (i), secrets (s), linkSecrets (std::move (s))
{
    Platform::prepareSockets();
    beast::error_code error;
    // A malformed address fails here and leads to the idle, not-listening state below.
    const auto address = asio::ip::make_address (served.address.toStdString(), error);

    if (! error)
    {
        const tcp::endpoint endpoint (address, (unsigned short) served.port);
        acceptor.open (endpoint.protocol(), error);
#if ! defined (_WIN32)
        // Lets a restarted server listen again at once; on Windows the same option would share the port.
        if (! error)
            acceptor.set_option (asio::socket_base::reuse_address (true), error);
#endif
        if (! error)
            acceptor.bind (endpoint, error);

        if (! error)
            acceptor.listen (asio::socket_base::max_listen_connections, error);
    }

    // On failure the thread is never started, so the destructor finds it not joinable and skips
    // stop and join.
    if (error)
    {
        failure = "Browser remote: cannot listen on " + served.endpointText() + " (" + juce::String (error.message())
                  + "; perhaps another program, or a second instance, uses the port); running without it";
        return;
    }

    const auto port = std::to_string (served.port);

    if (address.is_unspecified())
    {
        for (const auto& local : juce::IPAddress::getAllAddresses (false))
            hosts.push_back (local.toString().toStdString() + ":" + port);
    }
    else
    {
        hosts.push_back (address.to_string() + ":" + port);
    }

    if (address.is_unspecified() || address.is_loopback())
        hosts.push_back ("localhost:" + port);

    listening = true;
    // The accept and the first beat are queued before the thread starts, so run always has pending
    // work and does not return at once.
    accept();
    beat();
    thread = std::thread ([this]
    {
        Platform::nameCurrentThread ("Web server");
        context.run();
    });
}

void WebServer::Impl::accept()
{
    acceptor.async_accept ([this] (beast::error_code error, tcp::socket socket)
    {
        // Aborted means the acceptor was closed or cancelled; every other result, errors included,
        // re-arms the accept.
        if (error == asio::error::operation_aborted)
            return;

        if (! error)
        {
            // Small messages go out at once: waiting to fill a segment would hold back a change.
            beast::error_code ignored;
            socket.set_option (tcp::no_delay (true), ignored);
            std::make_shared<HttpSession> (std::move (socket), *this)->read();
        }

        accept();
    });
}

void WebServer::Impl::beat()
{
    // One shared buffer for every page and every beat, since sessions queue the pointer rather
    // than a copy.
    static const auto alive = std::make_shared<const std::string> (R"({"type":"alive"})");

    for (auto& [id, page] : pages)
        if (auto session = page.lock())
            session->send (alive);

    // Cleans out pages whose sessions ended without a read error reaching received.
    std::erase_if (pages, [] (const auto& entry) { return entry.second.expired(); });

    heartbeat.expires_after (std::chrono::seconds (1));
    heartbeat.async_wait ([this] (beast::error_code error)
    {
        // An error (cancellation when the context stops) ends the chain of beats.
        if (! error)
            beat();
    });
}

Response WebServer::Impl::plain (const Request& request, http::status status, std::string_view text)
{
    Response response { status, request.version() };
    response.set (http::field::content_type, "text/plain; charset=utf-8");
    response.set (http::field::cache_control, "no-store");
    response.body() = std::string (text) + "\n";
    response.keep_alive (request.keep_alive());
    response.prepare_payload();
    return response;
}

Answer WebServer::Impl::answer (const Request& request, const std::string& peer)
{
    // The Host check comes before anything else, so even pairing links are refused when sent to a
    // foreign name.
    if (! WebAccess::isOwnHost (request[http::field::host], hosts))
        return { plain (request, http::status::forbidden, "This server answers only to its own address."), std::nullopt };

    if (const auto secret = WebAccess::pairingSecretOfTarget (request.target()))
    {
        const auto now = PairingLimiter::Clock::now();

        // Checked before the secret is compared, so a client that is being slowed learns nothing
        // about the secret. Only wrong secrets are recorded below.
        if (! limiter.mayTry (peer, now))
        {
            auto refused = plain (request, http::status::too_many_requests, "Too many wrong pairing links: try again in a minute.");
            refused.set (http::field::retry_after, "60");
            return { std::move (refused), std::nullopt };
        }

        if (WebAccess::levelOfSecret (*secret, secrets) == WebAccess::Level::none)
        {
            limiter.recordFailure (peer, now);
            return { plain (request, http::status::unauthorized, "This pairing link is not (or no longer) valid."), std::nullopt };
        }

        // Redirects to "/" with the cookie set, so the secret leaves the browser's address bar;
        // no-referrer keeps it out of later requests' headers.
        Response paired { http::status::see_other, request.version() };
        paired.set (http::field::location, "/");
        paired.set (http::field::set_cookie, WebAccess::pairingCookie (*secret));
        paired.set (http::field::cache_control, "no-store");
        paired.set ("Referrer-Policy", "no-referrer");
        paired.keep_alive (request.keep_alive());
        paired.prepare_payload();
        return { std::move (paired), std::nullopt };
    }

    const auto level = WebAccess::levelOfCookieHeader (request[http::field::cookie], secrets);

    if (level == WebAccess::Level::none)
        return { plain (request, http::status::unauthorized, "Not paired: open the pairing link the application shows."), std::nullopt };

    if (request.target() == webSocketPath && websocket::is_upgrade (request))
    {
        if (! WebAccess::isOwnOrigin (request[http::field::origin], hosts))
            return { plain (request, http::status::forbidden, "Only the remote's own page may connect."), std::nullopt };

        // The empty response is not used; handle passes the socket on to openPage.
        return { {}, level };
    }

    if (request.method() != http::verb::get)
        return { plain (request, http::status::method_not_allowed, "Only GET."), std::nullopt };

    // Only assets compiled into the program are served; any other path is 404.
    const auto* asset = WebPage::find (std::string_view (request.target().data(), request.target().size()));

    if (asset == nullptr)
        return { plain (request, http::status::not_found, "Not found."), std::nullopt };

    Response response { http::status::ok, request.version() };
    response.set (http::field::content_type, asset->contentType);
    response.set (http::field::cache_control, "no-cache");
    response.set ("Content-Security-Policy", "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'");
    response.set ("X-Content-Type-Options", "nosniff");
    response.set ("Referrer-Policy", "no-referrer");
    response.body() = std::string (asset->content);
    response.keep_alive (request.keep_alive());
    response.prepare_payload();
    return { std::move (response), std::nullopt };
}

void WebServer::Impl::openPage (tcp::socket socket, Request request, WebAccess::Level level)
{
    std::make_shared<PageSession> (std::move (socket), *this, nextPage++, level)->start (request);
}

//==============================================================================
WebServer::WebServer (WebOptions options, PairingSecrets secrets, Inbox& inbox)
    : impl (std::make_unique<Impl> (std::move (options), std::move (secrets), inbox))
{
}

WebServer::~WebServer()
{
    // Stopping ends run, and with it any handler still using Impl, before the members go.
    if (impl->thread.joinable())
    {
        impl->context.stop();
        impl->thread.join();
    }
}

bool WebServer::isListening() const { return impl->listening; }
const juce::String& WebServer::problem() const { return impl->failure; }
const WebOptions& WebServer::options() const { return impl->served; }
const std::vector<std::string>& WebServer::ownHosts() const { return impl->hosts; }

std::string WebServer::controlLink() const
{
    // Uses the first host; with no hosts (not listening) both links are empty. Reads linkSecrets
    // on the caller's thread without posting.
    return impl->hosts.empty() ? std::string() : WebAccess::pairingLink (impl->hosts.front(), secretOf (impl->linkSecrets.control));
}

std::string WebServer::viewLink() const
{
    return impl->hosts.empty() ? std::string() : WebAccess::pairingLink (impl->hosts.front(), secretOf (impl->linkSecrets.view));
}

void WebServer::sendTo (int page, std::string message)
{
    // The message is wrapped once here and handed to the server's thread; a page that has gone by
    // then is silently skipped.
    asio::post (impl->context, [this, page, shared = std::make_shared<const std::string> (std::move (message))]
    {
        if (const auto found = impl->pages.find (page); found != impl->pages.end())
            if (auto session = found->second.lock())
                session->send (shared);
    });
}

void WebServer::sendToAll (std::string message)
{
    asio::post (impl->context, [this, shared = std::make_shared<const std::string> (std::move (message))]
    {
        // Every page queues the same shared string, so one message costs one copy however many
        // pages are open.
        for (auto& [id, page] : impl->pages)
            if (auto session = page.lock())
                session->send (shared);
    });
}

void WebServer::setSecrets (PairingSecrets secrets)
{
    // The links change at once. Requests handled before the posted update runs are still checked
    // against the old secrets.
    impl->linkSecrets = secrets;
    asio::post (impl->context, [this, secrets] { impl->secrets = secrets; });
}

std::string WebServer::errorMessage (const juce::String& text)
{
    // Serialised through Boost.JSON, so quotes and control characters in the text are escaped.
    return boost::json::serialize (boost::json::object { { "type", "error" }, { "error", text.toStdString() } });
}
