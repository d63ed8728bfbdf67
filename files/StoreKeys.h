#pragma once

#include <array>
#include <string_view>

// Where the keys that the store loader looks for occur in a store's text (UTF-8 bytes), found in one
// pass. Every key holds "Rack " followed by the section digit 0..7 and a blank, so looking once at
// each "Rack " finds every occurrence of every key; the loader then needs no further pass over the
// text, however large or odd it is.
class StoreKeys
{
public:
    static constexpr auto none = std::string_view::npos;

    enum class Record { label, notes };

    explicit StoreKeys (std::string_view text);

    // The position of the first occurrence of each key, or none.
    size_t macKey (int section) const { return macKeys[(size_t) section]; }            // "Rack k Mac Address "
    size_t dataKey (int section) const { return dataKeys[(size_t) section]; }          // "Rack k Data "
    size_t beginMarker (Record, int section, int channel) const;                         // "Rack k <#Label c Begin#> "
    size_t endMarker (Record, int section, int channel) const;                            // "<#Rack k Label c End#>"

    static constexpr size_t macKeyLength = 19;
    static constexpr size_t dataKeyLength = 12;
    static constexpr size_t beginMarkerLength = 25;

private:
    static constexpr int sections = 8;
    static constexpr int channels = 8;
    static size_t recordIndex (Record, int section, int channel);

    void noteRack (std::string_view text, size_t at);

    std::array<size_t, sections> macKeys, dataKeys;
    std::array<size_t, 2 * sections * channels> beginMarkers, endMarkers;
};
