#pragma once

#include "web/PairingSecrets.h"
#include "web/WebMessageDecoder.h"
#include "web/WebOptions.h"

#include <memory>
#include <string>
#include <vector>

// The browser remote's HTTP and WebSocket server (Boost.Beast on one Asio thread, "Web server"):
//   - GET of the page and its assets, compiled into the program (WebPage);
//   - the pairing link "/pair?key=SECRET", which sets the pairing cookie and sends the browser on to
//     the page without the secret in its address; failed pairings are slowed (PairingLimiter);
//   - "/ws", the page's WebSocket: the server sends {"type":"hello","access":"control"|"view"} first,
//     then whatever the message thread gives it, and {"type":"alive"} every second so a page notices a
//     silent link; it reads edits (WebMessageDecoder) and hands those of control pages to the inbox.
// Every request needs a Host header naming the server, and the pairing cookie (else 401 and no data);
// a WebSocket upgrade also needs the server's own Origin.
//
// Threads: built and destroyed on one thread (the message thread); sendTo, sendToAll and setSecrets
// may be called from any thread and run on the server's thread; the inbox is called on the server's.
class WebServer
{
public:
    // What the server hands on; called on the server's thread.
    struct Inbox
    {
        virtual ~Inbox() = default;
        virtual void pageOpened (int page) = 0;
        virtual void pageClosed (int page) = 0;
        virtual void editArrived (int page, WebMessageDecoder::Edit) = 0;
    };

    // A page may send at most this many messages a second; beyond, it is closed (policy).
    static constexpr int messagesPerSecond = 100;

    // A page that does not read keeps at most this many messages waiting; beyond, it is closed.
    static constexpr size_t sendQueueLimit = 1024;

    // Listens at once; when the port cannot be had, the server stays idle and problem() says why.
    WebServer (WebOptions, PairingSecrets, Inbox&);
    ~WebServer();

    bool isListening() const;
    const juce::String& problem() const;
    const WebOptions& options() const;

    // The hosts ("ADDR:PORT") the server answers to: its address, or every address of the machine when
    // it listens on all of them, and "localhost:PORT" on loopback.
    const std::vector<std::string>& ownHosts() const;

    // The pairing links for one host (full control, view only).
    std::string controlLink() const;
    std::string viewLink() const;

    void sendTo (int page, std::string message);
    void sendToAll (std::string message);
    void setSecrets (PairingSecrets);

    // {"type":"error","error":TEXT}
    static std::string errorMessage (const juce::String& text);

    // The server's insides (WebServer.cpp), which keep Beast out of this header.
    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};
