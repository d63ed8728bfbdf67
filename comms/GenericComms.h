#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace oComms
{
    // An abstract byte-stream link with a name, a connection flag and separate locks for reading,
    // writing and connecting. Every operation either moves exactly the number of bytes asked for or
    // throws (GenericCommsBaseError, or a standard exception for a lower-level failure).
    class GenericComms
    {
    public:
        GenericComms() = default;
        GenericComms (const GenericComms&) = delete;
        GenericComms& operator= (const GenericComms&) = delete;
        virtual ~GenericComms() = default;

        // Starts connecting to host:port. How the outcome is learned depends on the transport.
        virtual bool open (std::uint16_t port, std::string host) = 0;
        virtual void close() = 0;
        virtual std::int32_t read (void* buffer, std::int32_t length) = 0;
        virtual std::int32_t write (const void* data, std::int32_t length) = 0;

        const std::string& getName() const { return name; }
        bool isConnected() const { return socketConnected; }

    protected:
        // Set by the owner at construction; read by anyone.
        std::string name { "SocketComms" };

        // Held for the whole of one write, one read, and while a connection is opened, completed or
        // closed. Recursive, so that close() may run inside a failing read or write.
        std::recursive_mutex writeLock;
        std::recursive_mutex readLock;
        std::recursive_mutex connectLock;

        // Written by the thread that completes or closes a connection (under connectLock); read by
        // any thread without a lock.
        std::atomic<bool> socketConnected { false };

        // The host text and port last given to open(); written under connectLock.
        std::string host;
        std::uint16_t port = 0xFFFF;
    };

    // The base of the unbuffered transports: a read or write goes straight to the socket, nothing is
    // queued in the library.
    class GenericCommsUnbuffered : public GenericComms
    {
    };
}
