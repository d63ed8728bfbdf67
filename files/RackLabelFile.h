#pragma once

#include "model/RackModel.h"
#include "platform/Outcome.h"
#include "platform/Platform.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string_view>

// The per-rack label files: one file per rack in the data folder, named after the rack's MAC address,
// that keeps its eight channel labels and notes behind a checksum line, so a rack shows its labels
// again whenever it is connected, in any slot. Message thread only.
class RackLabelFile
{
public:
    explicit RackLabelFile (juce::File dataFolder = Platform::dataFolder());

    // "Tarn2260ZARapp_" + the MAC text with ":" replaced by "_" + ".last".
    static juce::String fileNameFor (const juce::String& mac);

    // 32-bit FNV-1a; each byte is taken as signed and sign-extended before it is mixed in.
    static std::uint32_t checksum (const void* data, size_t size);

    // The file's bytes for a rack's texts: "CS=" + the checksum of the lines after it, then L0, N0, ...
    // L7, N7, every line ended by CR LF.
    static juce::MemoryBlock contentsFor (const RackRecord& rack);

    juce::File fileFor (const juce::String& mac) const;

    enum class LoadResult
    {
        skipped,   // the slot has no MAC address, or its file was looked for earlier in this run
        noFile,
        refused,   // see loadContents
        loaded
    };

    // Reads a label file's bytes into the rack's texts. Refused, with nothing changed: no "CS=" first
    // line, no line feed, a checksum that does not match the bytes after the first line feed, bytes
    // that are not standard UTF-8 (OutsideText), or a label or notes text that the application does not
    // keep (FieldText). Gives loaded or refused.
    static LoadResult loadContents (std::string_view bytes, RackRecord& rack);

    // Loads the label file of the slot's rack the first time its MAC address is seen in the run. When
    // it loads texts into the selected rack it sets fieldsRefresh, so the setup panel shows them.
    LoadResult loadRackFile (RackModel& model, int rack, bool& fieldsRefresh);

    // Writes the slot's texts into its rack's label file, in one step through a temporary file.
    // Fails only when writing failed (the old file then stays as it was); a slot without a MAC address
    // has no file and succeeds.
    Outcome<> saveRackFile (const RackModel& model, int rack) const;

private:
    juce::File folder;
    juce::StringArray loadedMacs;   // MAC texts whose file has been looked for in this run
};
