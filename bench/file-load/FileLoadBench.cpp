// Prints how long the store loader and the label-file loader take on large inputs of several shapes,
// at 1, 2, 5 and 10 MB, so that growth that is not linear shows at a glance.
//   build/bin/bench-file-load

#include "setup/RackLabelFile.h"
#include "setup/StoreFile.h"

#include <chrono>
#include <cstdio>
#include <functional>

namespace
{
    const juce::String mac = "00:11:22:33:44:55";

    // A store whose slot 0 holds mac and whose first label is `size` bytes long.
    juce::String storeWithLongLabel (int size)
    {
        RackModel model;
        model.user().texts (0).macAddress = mac;
        model.user().texts (0).channelLabel[0] = juce::String::repeatedString ("x", size);
        const auto bytes = StoreFile::bytesOf (model);
        return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    }

    // A text of `size` bytes repeating the pattern, then the keys that let the loader run through.
    juce::String storeRepeating (const juce::String& pattern, int size)
    {
        juce::String text = "ZAR store format 1.1\r\n" + juce::String::repeatedString (pattern, size / pattern.length());

        for (int k = 0; k < 8; ++k)
            text << "Rack " << k << " Mac Address " << mac << "\r\nRack " << k << " Data 01 \r\n";

        return text;
    }

    juce::String storeOfRandomBytes (int size)
    {
        juce::Random random (1);
        juce::MemoryBlock bytes ((size_t) size);

        for (size_t i = 0; i < bytes.getSize(); ++i)
            bytes[i] = (char) (1 + random.nextInt (255));   // a zero byte would end the text

        bytes.append ("ZAR store format 1.1", 20);
        const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
        return text + storeRepeating ("x", 0);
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

    void timeStore (const char* shape, const std::function<juce::String (int)>& make)
    {
        for (int megabytes : { 1, 2, 5, 10 })
        {
            const auto text = make (megabytes << 20);
            RackModel model;
            model.user().texts (0).macAddress = mac;
            model.user().selectRack (0);
            StoreFile::LoadResult result {};
            const auto ms = millisecondsFor ([&] { result = StoreFile::loadText (model, text, nullptr); });
            std::printf ("store  %-22s %3d MB  %8.1f ms  %6.1f ms/MB  %s\n", shape, megabytes, ms, ms / megabytes,
                         result == StoreFile::LoadResult::loaded ? "loaded" : "not loaded");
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
    timeStore ("near misses of keys", [] (int size) { return storeRepeating ("Rack 0 <#Label 0 Begin#<#Rack 0 Label 0 End# Rack 7 Mac Addres Rack 7 Dat ", size); });
    timeStore ("end markers", [] (int size) { return storeRepeating ("<#Rack 0 Label 0 End#>", size); });
    timeStore ("RRRR", [] (int size) { return storeRepeating ("R", size); });
    timeStore ("Rack Rack", [] (int size) { return storeRepeating ("Rack ", size); });
    timeStore ("random bytes", storeOfRandomBytes);
    timeLabelFile ("one long label", [] (int size) { return "L0=" + juce::String::repeatedString ("x", size) + "\r\n"; });
    timeLabelFile ("many short lines", [] (int size) { return juce::String::repeatedString ("L1=x\r\n", size / 6); });
    return 0;
}
