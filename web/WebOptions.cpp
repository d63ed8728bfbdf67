/*
 * Parses the --web text into an address and port. Empty text keeps port 0, so the remote stays
 * off, and a parse problem comes back joined with the usage text.
 */
#include "web/WebOptions.h"

#include "automation/CommandLineOptions.h"

namespace
{
    juce::String webError (const juce::String& problem)
    {
        return "--web: " + problem + " (" + WebOptions::usage + ", for example --web 8260)";
    }
}

WebOptions::Parsed WebOptions::fromText (const juce::String& endpoint)
{
    WebOptions options;

    if (endpoint.isNotEmpty())
        if (const auto problem = CommandLineOptions::parseEndpoint (endpoint, options.address, options.port); problem.isNotEmpty())
            return { {}, webError (problem) };

    return { options, {} };
}
