// Prints how long the store loader and the label-file loader take on large inputs of several shapes,
// at 1, 2, 5 and 10 MB, so that growth that is not linear shows at a glance.
//   build/bin/bench-file-load

#include "files/RackLabelFile.h"
#include "files/StoreFile.h"

#include <chrono>
#include <string>
#include <cstdio>
#include <functional>

namespace
{
    const juce::String mac = "00:11:22:33:44:55";

    std::string storeOf (const RackModel& model)
    {
        const auto bytes = StoreFile::bytesOf (model);
        return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
    }

    // A store whose slot 0 holds mac and whose first label is `size` bytes long.
    std::string storeWithLongLabel (int size)
    {
        RackModel model;
        model.user().texts (0).macAddress = mac;
        model.user().texts (0).channelLabel[0] = juce::String::repeatedString ("x", size);
        return storeOf (model);
    }

    // A store of `size` bytes in the labels of every section, all for the rack with mac, whose records
    // lack their end markers after them; the markers stand before everything else, so a search for a
    // record's end could run on through all the others.
    std::string storeOfRecordsRunningOn (int size)
    {
        RackModel model;
        std::string markers;

        for (int r = 0; r < rackSlotCount; ++r)
        {
            model.user().texts (r).macAddress = mac;

            for (int c = 0; c < channelCount; ++c)
            {
                model.user().texts (r).channelLabel[c] = juce::String::repeatedString ("x", size / 128);
                markers += "<#Rack " + std::to_string (r) + " Label " + std::to_string (c) + " End#>";
            }
        }

        auto text = storeOf (model);

        for (auto at = text.find ("<#Rack "); at != std::string::npos; at = text.find ("<#Rack ", at))
            text.erase (at, text.find ("#>", at) + 2 - at);

        return markers + text;
    }

    // A text of `size` bytes repeating the pattern, then the keys that let the loader run through.
    std::string storeRepeating (const juce::String& pattern, int size)
    {
        juce::String text = "ZAR store format 1.1\r\n" + juce::String::repeatedString (pattern, size / pattern.length());

        for (int k = 0; k < 8; ++k)
            text << "Rack " << k << " Mac Address " << mac << "\r\nRack " << k << " Data 01 \r\n";

        return text.toStdString();
    }

    std::string storeOfRandomBytes (int size)
    {
        juce::Random random (1);
        std::string bytes ((size_t) size, '\0');

        for (auto& byte : bytes)
            byte = (char) random.nextInt (256);

        return bytes + "ZAR store format 1.1" + storeRepeating ("x", 0);
    }

    juce::MemoryBlock labelFileOf (const juce::String& body)
    {
        const juce::MemoryBlock bodyBytes (body.toRawUTF8(), body.getNumBytesAsUTF8());
        const auto sum = RackLabelFile::checksum (bodyBytes.getData(), bodyBytes.getSize());
        const auto head = "CS=" + juce::String::toHexString (sum) + "\r\n";
        juce::MemoryBlock file (head.toRawUTF8(), head.getNumBytesAsUTF8());
        file.append (bodyBytes.getData(), bodyBytes.getSize());
        return file;
    }

    double millisecondsFor (const std::function<void()>& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    void timeStore (const char* shape, const std::function<std::string (int)>& make)
    {
        for (int megabytes : { 1, 2, 5, 10 })
        {
            const auto bytes = make (megabytes << 20);
            RackModel model;
            model.user().texts (0).macAddress = mac;
            model.user().selectRack (0);
            bool loaded = false;
            const auto ms = millisecondsFor ([&] { loaded = StoreFile::loadBytes (model, bytes, nullptr).ok(); });
            std::printf ("store  %-22s %3d MB  %8.1f ms  %6.1f ms/MB  %s\n", shape, megabytes, ms, ms / megabytes,
                         loaded ? "loaded" : "not loaded");
        }
    }

    void timeLabelFile (const char* shape, const std::function<juce::String (int)>& makeBody)
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("tarn-file-load-bench", {}, false);

        folder.createDirectory();

        for (int megabytes : { 1, 2, 5, 10 })
        {
            RackLabelFile files (folder);
            const auto contents = labelFileOf (makeBody (megabytes << 20));
            files.fileFor (mac).replaceWithData (contents.getData(), contents.getSize());

            RackModel model;
            model.user().texts (0).macAddress = mac;
            bool fieldsRefresh = false;
            RackLabelFile::LoadResult result {};
            const auto ms = millisecondsFor ([&] { result = files.loadRackFile (model, 0, fieldsRefresh); });
            std::printf ("labels %-22s %3d MB  %8.1f ms  %6.1f ms/MB  %s\n", shape, megabytes, ms, ms / megabytes,
                         result == RackLabelFile::LoadResult::loaded ? "loaded" : "not loaded");
        }

        folder.deleteRecursively();
    }
}

int main()
{
    timeStore ("one long label", storeWithLongLabel);
    timeStore ("records running on", storeOfRecordsRunningOn);
    timeStore ("near misses of keys", [] (int size) { return storeRepeating ("Rack 0 <#Label 0 Begin#<#Rack 0 Label 0 End# Rack 7 Mac Addres Rack 7 Dat ", size); });
    timeStore ("end markers", [] (int size) { return storeRepeating ("<#Rack 0 Label 0 End#>", size); });
    timeStore ("RRRR", [] (int size) { return storeRepeating ("R", size); });
    timeStore ("Rack Rack", [] (int size) { return storeRepeating ("Rack ", size); });
    timeStore ("random bytes", storeOfRandomBytes);
    timeLabelFile ("one long label", [] (int size) { return "L0=" + juce::String::repeatedString ("x", size) + "\r\n"; });
    timeLabelFile ("many short lines", [] (int size) { return juce::String::repeatedString ("L1=x\r\n", size / 6); });
    return 0;
}
