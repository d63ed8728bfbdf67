/*
 * Maps an exception's numeric code to its text through a table indexed by that code; codes outside
 * the table, negative or 24 and above, fall back to entry 0.
 */
#include "comms/GenericCommsBaseError.h"

#include <iterator>

namespace oComms
{
    namespace
    {
        // The texts are the library's own, spelling included: callers and logs have always seen these.
        constexpr const char* errorTexts[] = {
            "Unknown Error",
            "No Error",
            "Read: Using Bufferred Fucntion when buffering off",
            "Read: Using None Bufferred Fucntion when buffering on",
            "Write: Using Bufferred Fucntion when buffering off",
            "Write: Using None Bufferred Fucntion when buffering on",
            "RegistryAccessError",
            "UnimplmentedCommand",
            "LinkAlreadyUsed",
            "LinkNotOpened",
            "UnknownFileSystemError",
            "ReadTimeout",
            "WriteTimeout",
            "SocketNotOpen",
            "SocketResetError",
            "SocketClosedError",
            "LinkReadAborted",
            "WrongTagIdent",
            "SerialPackingError",
            "SerialPackingCheckSumFailed",
            "DataTooLargeError",
            "WrongSizedData",
            "DataError",
            "DataClosingDown",
        };

        // Pins the table to the 0..23 range the header promises; adding or removing a text without
        // changing this fails to compile.
        static_assert (std::size (errorTexts) == 24);
    }

    const char* GenericCommsBaseError::what() const noexcept
    {
        // Code 21 returns "WrongSizedData"; -1 or 24 returns "Unknown Error".
        if (code < 0 || code >= static_cast<std::int32_t> (std::size (errorTexts)))
            return errorTexts[0];

        return errorTexts[code];
    }
}
