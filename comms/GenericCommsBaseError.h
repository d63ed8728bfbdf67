#pragma once

#include <cstdint>
#include <exception>

namespace oComms
{
    // The comms library's exception: a numeric error code and its text. The transports raise 11 (a timed
    // read got no data in time), 13 (the socket is not open) and 21 (fewer bytes moved than asked for);
    // callers treat every failure alike.
    class GenericCommsBaseError : public std::exception
    {
    public:
        static constexpr std::int32_t readTimeout = 11;
        static constexpr std::int32_t socketNotOpen = 13;
        static constexpr std::int32_t wrongSizedData = 21;

        explicit GenericCommsBaseError (std::int32_t errorCode) noexcept : code (errorCode) {}

        // The text of the code for 0..23, else the text of code 0 ("Unknown Error").
        const char* what() const noexcept override;

        std::int32_t getCode() const noexcept { return code; }

    private:
        std::int32_t code;
    };
}
