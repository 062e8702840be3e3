#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/Files.h"
#include "tests/support/CycleFixture.h"
#include "update/engine/UpdateCycle.h"

TEST(Cycle, MissingDestinationLogsOneLineAndCountsAsSuccess) {
    CycleFixture f(" /GO");
    f.settings("Destination=\r\nSource=C:\\src\r\n");
    f.engine.setTrayState(TrayState::error);
    EXPECT_EQ(f.engine.runCycle(true), 1);
    std::string log = f.log();
    ASSERT_GE(log.size(), 22u + messageNoDestination.size() + 2);
    EXPECT_EQ(log.substr(22), messageNoDestination + "\r\n");
    EXPECT_EQ(f.engine.trayState(), TrayState::error); // unchanged
    EXPECT_TRUE(f.methods.calls.empty());
    EXPECT_EQ(f.host.exitCode, 0);
}

TEST(Cycle, ChoosesTheMethodByTheSource) {
    struct Case {
        const char* settings;
        const char* call;
    } cases[] = {
        {"Source=C:\\bases\\\r\n", "folder C:\\bases\\"},
        {"Source=\\\\srv\\share\r\n", "folder \\\\srv\\share"},
        {"Source=http://mirror/base/\r\n", "network http://mirror/base/"},
        {"Source=ZIP-ftp://h/p/\r\n", "archive ftp://h/p/"},
        {"Source=zip--http://h/b/?\r\n", "archive-composed http://h/b/?"},
        {"Source=x\\y\r\nUseMethod=1\r\n", "mirror x\\y"},
        {"Source=\r\nUseMethod=0\r\n", ""},
    };
    for (const auto& c : cases) {
        CycleFixture f;
        f.settings(std::string(c.settings) + "Destination=" + f.dir.path() + "\r\n");
        EXPECT_EQ(f.engine.runCycle(false), 1) << c.settings;
        std::string call = f.methods.calls.empty() ? "" : f.methods.calls[0];
        EXPECT_EQ(call, c.call) << c.settings;
        EXPECT_EQ(f.engine.trayState(), TrayState::idle) << c.settings;
    }
}

TEST(Cycle, StartupUpdateWithoutSettingsUsesTheFirstBuiltinSource) {
    CycleFixture f(" /GO");
    // No settings file: the destination defaults to the configuration folder.
    EXPECT_EQ(f.engine.runCycle(true), 1);
    ASSERT_EQ(f.methods.calls.size(), 1u);
    EXPECT_EQ(f.methods.calls[0].rfind("network http://", 0), 0u) << f.methods.calls[0];
    EXPECT_FALSE(
        platform::fileExists(f.dir.file("Zolk.log").c_str())); // /GO without a file: no log
    EXPECT_EQ(f.host.exitCode, 0);
}

TEST(Cycle, FailureAndExitCodes) {
    struct Case {
        const char* switches;
        bool startup;
        int methodResult;
        int exitCode;
    } cases[] = {
        {" /GO", true, 1, 0}, {" /GO", true, 0, 1}, {" /GO", false, 0, -1}, {"", true, 0, -1}};
    for (const auto& c : cases) {
        CycleFixture f(c.switches);
        f.settings("Source=C:\\src\r\nDestination=" + f.dir.path() + "\r\n");
        f.methods.action = [&] { return c.methodResult; };
        EXPECT_EQ(f.engine.runCycle(c.startup), c.methodResult);
        EXPECT_EQ(f.host.exitCode, c.exitCode) << c.switches << c.startup << c.methodResult;
        EXPECT_EQ(f.engine.trayState(), c.methodResult ? TrayState::idle : TrayState::error);
        bool failedLine = f.log().find(messageUpdateFailed) != std::string::npos;
        EXPECT_EQ(failedLine, c.methodResult == 0);
    }
}

TEST(Cycle, StopDuringAMethodEndsInSuccessWithoutAFailureLine) {
    CycleFixture f(" /GO");
    f.settings("Source=http://h/\r\nDestination=" + f.dir.path() + "\r\n");
    f.methods.action = [&] {
        f.engine.stop(); // as the window thread would
        return 0;
    };
    EXPECT_EQ(f.engine.runCycle(true), 1);
    std::string log = f.log();
    EXPECT_NE(log.find(messageStopped), std::string::npos);
    EXPECT_EQ(log.find(messageUpdateFailed), std::string::npos);
    EXPECT_EQ(f.engine.trayState(), TrayState::idle);
    EXPECT_EQ(f.host.exitCode, 0);
}

TEST(Cycle, AStoppedCycleSilencesOnlyItself) {
    CycleFixture f(" /GO");
    f.settings("Source=http://h/\r\nDestination=" + f.dir.path() + "\r\n");
    f.methods.action = [&] {
        f.engine.stop();
        return 0;
    };
    f.engine.runCycle(true);
    // The next cycle's lines are written from its first one on.
    f.settings("Destination=\r\nSource=C:\\src\r\n");
    f.engine.runCycle(true);
    EXPECT_NE(f.log().find(messageNoDestination), std::string::npos) << f.log();
}

TEST(Cycle, NotRunningOnceTheEndIsTold) {
    CycleFixture f(" /GO");
    f.settings("Source=C:\\src\r\nDestination=" + f.dir.path() + "\r\n");
    std::atomic<bool> runningAtEnd{true};
    f.host.onCycleEnded = [&] { runningAtEnd = f.engine.running(); };
    f.engine.start(true);
    f.engine.wait();
    EXPECT_FALSE(runningAtEnd); // else a program ending on it logs a stop
    EXPECT_EQ(f.log().find(messageStopped), std::string::npos);
}

TEST(Cycle, StopBeforeTheMethodEndsTheDelayAndHoldsTheMethodBack) {
    CycleFixture f;
    f.settings("Source=C:\\src\r\nDestination=" + f.dir.path() + "\r\nDelayBeforeUpdate=60\r\n");
    f.engine.start(false);
    f.engine.stop(); // while the cycle waits out its delay
    EXPECT_TRUE(f.engine.waitFor(10000));
    f.engine.wait();
    EXPECT_EQ(f.methods.callCount(), 0u);
    EXPECT_TRUE(f.engine.lastResult());
    EXPECT_EQ(f.engine.trayState(), TrayState::idle);
    EXPECT_EQ(f.log().find(messageUpdateFailed), std::string::npos);

    // The next start runs its method again.
    f.settings("Source=C:\\src\r\nDestination=" + f.dir.path() + "\r\n");
    f.engine.start(false);
    f.engine.wait();
    EXPECT_EQ(f.methods.callCount(), 1u);
}

TEST(Cycle, WaitingForTheInternetNeitherExitsNorSetsTheTray) {
    CycleFixture f(" /GO");
    f.settings("Source=http://h/\r\nDestination=" + f.dir.path() + "\r\n");
    f.methods.action = [&] {
        f.engine.setTrayState(TrayState::waiting);
        return 0;
    };
    f.engine.runCycle(true);
    EXPECT_TRUE(f.engine.lastWaiting());
    EXPECT_EQ(f.engine.trayState(), TrayState::waiting);
    EXPECT_EQ(f.host.exitCode, -1);
}

TEST(Cycle, ASecondStartWhileRunningDoesNothing) {
    CycleFixture f;
    f.settings("Source=C:\\src\r\nDestination=" + f.dir.path() + "\r\n");
    std::atomic<bool> release{false};
    f.methods.action = [&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 1;
    };
    f.engine.start(false);
    while (f.methods.callCount() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    f.engine.start(false);
    f.engine.start(true);
    release = true;
    f.engine.wait();
    EXPECT_EQ(f.methods.calls.size(), 1u);
    EXPECT_FALSE(f.engine.running());
}

TEST(Cycle, DelayBeforeUpdateIsCappedAt60Seconds) {
    struct Case {
        const char* value;
        unsigned seconds;
    } cases[] = {{"90", 60}, {"60", 60}, {"5s", 5},        {"abc", 0},
                 {"", 0},    {"-5", 0},  {"4294967297", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(delayBeforeUpdateSeconds(Str::borrow(c.value)), c.seconds) << c.value;
}
