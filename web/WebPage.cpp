#include "web/WebPage.h"

// Searches the assets in order for an exact path match, giving nullptr when none matches.
const WebPage::Asset* WebPage::find (std::string_view path)
{
    for (const auto& asset : assets())
        if (asset.path == path)
            return &asset;

    return nullptr;
}
