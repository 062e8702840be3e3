#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>

#include "core/DeadlineRun.h"

// An answer within the limit comes back; a late one is dropped and the caller
// goes on, while the abandoned work still runs to its end on what it owns.
TEST(DeadlineRun, AnswerInTimeOrAbandoned) {
    EXPECT_EQ(runWithDeadline<int>(std::chrono::seconds(60), [] { return 7; }), 7);

    // The work cannot end before the caller has given up: it waits for a
    // release that comes only after the call returned.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    auto ended = std::make_shared<std::promise<int>>();
    std::future<int> end = ended->get_future();
    auto owned = std::make_shared<int>(41);
    std::optional<int> late =
        runWithDeadline<int>(std::chrono::milliseconds(20), [released, ended, owned] {
            released.wait();
            ended->set_value(*owned + 1);
            return *owned + 1;
        });
    EXPECT_FALSE(late.has_value());
    owned.reset(); // the caller's share goes; the work keeps its own
    release->set_value();
    EXPECT_EQ(end.get(), 42);
}

// Calls in a row whose work ends at once, as a folder check followed by the
// internet check: each work runs and each call answers. A thread that ended
// while it was being detached once left the next call's thread without its
// work under MinGW, and that call waited out its whole limit.
TEST(DeadlineRun, CallsInARowEachAnswer) {
    int unanswered = 0;
    for (int i = 0; i < 500; ++i) {
        if (runWithDeadline<int>(std::chrono::seconds(5), [] { return 1; }) != 1) ++unanswered;
        if (runWithDeadline<int>(std::chrono::seconds(5), [i] { return i; }) != i) ++unanswered;
    }
    EXPECT_EQ(unanswered, 0);
}
