/*
 * Connects the web server's thread to the message thread. The server's callbacks queue events
 * under a lock, and handleAsyncUpdate takes the whole queue and applies it on the message thread.
 * There it counts open pages to switch the feed on and off, sends each new page the full state and
 * applies edits, replying with an error to the page whose edit fails.
 */
#include "web/WebRemote.h"

WebRemote::WebRemote (RackModel& model, WebOptions options, PairingSecrets secrets)
    : controls (model),
      feed (model, [this] (std::string message) { server->sendToAll (std::move (message)); }),
      server (std::make_unique<WebServer> (std::move (options), std::move (secrets), static_cast<WebServer::Inbox&> (*this)))
{
}

WebRemote::~WebRemote()
{
    // The server is reset first and any pending update is cancelled afterwards, so queued events
    // are not handled once destruction has begun.
    server.reset();
    cancelPendingUpdate();
}

void WebRemote::pageOpened (int page)  { queue ({ Event::opened, page, std::nullopt }); }
void WebRemote::pageClosed (int page)  { queue ({ Event::closed, page, std::nullopt }); }

void WebRemote::editArrived (int page, WebMessageDecoder::Edit edit)
{
    queue ({ Event::edited, page, std::move (edit) });
}

void WebRemote::queue (Event event)
{
    {
        const std::lock_guard<std::mutex> lock (queueLock);

        // Openings and closings always fit: each page has one of each.
        if (event.kind == Event::edited && events.size() >= queueLimit)
            return;

        events.push_back (std::move (event));
    }

    triggerAsyncUpdate();
}

void WebRemote::handleAsyncUpdate()
{
    std::deque<Event> taken;

    {
        const std::lock_guard<std::mutex> lock (queueLock);
        // Swapping under the lock holds it only briefly, and events that arrive while these are
        // handled wait for the next update.
        taken.swap (events);
    }

    for (auto& event : taken)
    {
        switch (event.kind)
        {
            case Event::opened:
                ++openPages;
                feed.setListening (true);
                server->sendTo (event.page, feed.everything());
                break;

            case Event::closed:
                // Clamped at zero, so a close with no matching open cannot make the count
                // negative.
                openPages = std::max (0, openPages - 1);
                feed.setListening (openPages > 0);
                break;

            case Event::edited:
                // An applied edit wakes its slot's worker through the model, so it goes out at once;
                // the feed hears the change and shows it on every page.
                if (const auto reason = controls.set (event.edit->address, event.edit->value); reason.isNotEmpty())
                    server->sendTo (event.page, WebServer::errorMessage (ControlTable::keyOf (event.edit->address) + ": " + reason));
                break;
        }
    }
}
