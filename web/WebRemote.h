#pragma once

#include "automation/RackControls.h"
#include "web/RackStateFeed.h"
#include "web/WebServer.h"

#include <juce_events/juce_events.h>

#include <deque>
#include <mutex>

// The browser remote on the racks: the server (WebServer, its own thread) and, on the message thread,
// what the pages see and do: each page opened gets every value, every change goes to every page
// (RackStateFeed), and each edit is applied through RackControls, by the rules OSC and the panels use;
// a refused edit is answered with the reason.
//
// Threads: built and destroyed on the message thread; the server's thread only queues what arrives
// (under queueLock) and wakes the message thread.
class WebRemote : private WebServer::Inbox,
                  private juce::AsyncUpdater
{
public:
    // At most this many received events wait for the message thread; edits beyond are dropped.
    static constexpr size_t queueLimit = 8192;

    WebRemote (RackModel&, WebOptions, PairingSecrets);
    ~WebRemote() override;

    bool isListening() const { return server->isListening(); }
    const juce::String& problem() const { return server->problem(); }
    const WebServer& web() const { return *server; }

    // New secrets: browsers paired with the old ones are refused from now on (their open pages stay
    // until they close).
    void setSecrets (PairingSecrets secrets) { server->setSecrets (std::move (secrets)); }

    // Message thread: pages open now.
    int pageCount() const { return openPages; }

private:
    struct Event
    {
        enum Kind { opened, closed, edited } kind;
        int page;
        std::optional<WebMessageDecoder::Edit> edit;
    };

    void pageOpened (int page) override;
    void pageClosed (int page) override;
    void editArrived (int page, WebMessageDecoder::Edit) override;
    void queue (Event);
    void handleAsyncUpdate() override;

    RackControls controls;
    RackStateFeed feed;
    int openPages = 0;   // message thread

    std::mutex queueLock;
    std::deque<Event> events;   // under queueLock

    // Declared last: stopped first, so nothing arrives while the rest goes.
    std::unique_ptr<WebServer> server;

    JUCE_DECLARE_NON_COPYABLE (WebRemote)
};
