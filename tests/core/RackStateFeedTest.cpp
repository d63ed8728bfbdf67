// The browser remote's feed: while a page listens, what the model announces goes out as one message of
// what differs; nothing is looked for in between.
#include "web/RackStateFeed.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    struct RackStateFeedTest : testing::Test
    {
        static constexpr int slot = 2;   // rack button 1
        RackModel model;
        std::vector<std::string> sent;
        RackStateFeed feed { model, [this] (std::string message) { sent.push_back (std::move (message)); } };

        void SetUp() override
        {
            auto edits = model.user();
            edits.selectRack (slot);
            edits.setButtonEntry (0, 0);
            edits.setSlotOfEntry (0, slot);
        }

        bool sentOne (const std::string& text)
        {
            return runLoopUntil ([&] { return ! sent.empty() && sent.back().find (text) != std::string::npos; });
        }
    };
}

TEST_F (RackStateFeedTest, AnnouncedChangesGoOutWithoutAPoll)
{
    feed.setListening (true);
    const auto everything = feed.everything();
    EXPECT_NE (everything.find ("\"1/present\":1"), std::string::npos) << everything;
    sent.clear();

    // A report on a reading thread, as the rack link applies it.
    std::thread ([this] { model.reports (slot).applyReported (Param::mono, 1); }).join();
    ASSERT_TRUE (sentOne ("\"1/mono\":1"));
    EXPECT_EQ (sent.back(), R"({"type":"values","values":{"1/mono":1}})");

    // A text written without the announcement waits for it.
    sent.clear();
    model.user().texts (slot).channelLabel[2] = "Snare";
    runLoopFor (std::chrono::milliseconds (100));
    EXPECT_TRUE (sent.empty());

    model.user().textsWritten (slot);
    EXPECT_TRUE (sentOne ("\"1/ch3.name\":\"Snare\""));

    // Nobody listening: nothing goes out.
    feed.setListening (false);
    sent.clear();
    model.user().setValue (Param::pad, 1, slot);
    runLoopFor (std::chrono::milliseconds (100));
    EXPECT_TRUE (sent.empty());
}
