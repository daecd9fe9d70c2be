#include "platform/linux/power/linux_power.h"

#include <map>
#include <sstream>

#include <fcntl.h>
#include <fmt/core.h>
#include <gmock/gmock.h>
#include <poll.h>
#include <xcb/screensaver.h>

#include "host/services/power/power_manager.h"
#include "tests/support/log_recorder.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

using testing::ElementsAre;

/// Serves the method calls to `path` under `name`, as `answer` does.
class InhibitService {
public:
    using Answer = std::function<int(sd_bus_message*)>;

    InhibitService(Bus bus, const char* name, const char* path, Answer answer)
        : answer_(std::move(answer)) {
        const auto dispatch = [](sd_bus_message* call, void* self, sd_bus_error*) {
            if (sd_bus_message_is_method_call(call, nullptr, nullptr) <= 0) return 0;
            return static_cast<InhibitService*>(self)->answer_(call);
        };
        EXPECT_GE(sd_bus_add_object(bus.get(), nullptr, path, dispatch, this), 0);
        EXPECT_GE(sd_bus_request_name(bus.get(), name, 0), 0);
        thread_.emplace(std::move(bus), name);
    }

private:
    Answer answer_;
    std::optional<BusThread> thread_;
};

constexpr auto logindName = "org.freedesktop.login1";
constexpr auto logindPath = "/org/freedesktop/login1";

/// Like logind, it hands out one end of a pipe and sees the lock end when that is closed.
class LogindLocks {
public:
    std::vector<std::string> held() const {
        std::vector<std::string> held;
        const auto locks = locks_.lock();
        for (const auto& [description, pipe] : *locks) {
            if (pollfd hangUp{pipe.get()}; poll(&hangUp, 1, 0) == 0) held.push_back(description);
        }
        return held;
    }

private:
    int inhibit(sd_bus_message* call) {
        const char *what = "", *who = "", *why = "", *mode = "";
        sd_bus_message_read(call, "ssss", &what, &who, &why, &mode);
        int ends[2];
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
        const FileDescriptor theirs(ends[1]);
        locks_.lock()->emplace_back(fmt::format("{} {} by {}: {}", mode, what, who, why), ends[0]);
        return sd_bus_reply_method_return(call, "h", theirs.get());
    }

    Guarded<std::vector<std::pair<std::string, FileDescriptor>>> locks_;
    InhibitService service_{openSystemBus(), logindName, logindPath,
                            [this](auto* call) { return inhibit(call); }};
};

void prepareForSleep(const Bus& sender, bool isGoingToSleep, const char* destination = nullptr) {
    sd_bus_message* signal = nullptr;
    sd_bus_message_new_signal(sender.get(), &signal, logindPath, "org.freedesktop.login1.Manager",
                              "PrepareForSleep");
    const BusMessage owned(signal);
    if (destination != nullptr) sd_bus_message_set_destination(signal, destination);
    sd_bus_message_append(signal, "b", int{isGoingToSleep});
    EXPECT_GE(sd_bus_send(sender.get(), signal, nullptr), 0);

    // The bus has passed the signal on by the time it answers.
    EXPECT_TRUE(call(sender, {"org.freedesktop.DBus", "/", "org.freedesktop.DBus"}, "GetId", ""));
}

bool isOnSessionBus(const std::string& name) {
    return mustRun(
               "dbus-send --session --print-reply --dest=org.freedesktop.DBus / "
               "org.freedesktop.DBus.NameHasOwner string:" +
               name)
        .ends_with("true\n");
}

/// Like the power managers of KDE Plasma and Xfce, it holds an inhibition until it is withdrawn or
/// its owner leaves the bus.
class DesktopPowerManager {
public:
    std::vector<std::string> held() const {
        std::vector<std::string> held;
        for (const auto& [cookie, inhibition] : inhibitions_.copy()) {
            if (isOnSessionBus(inhibition.first)) held.push_back(inhibition.second);
        }
        return held;
    }

private:
    int answer(sd_bus_message* call) {
        std::uint32_t cookie = 0;
        if (sd_bus_message_is_method_call(call, nullptr, "UnInhibit") > 0) {
            sd_bus_message_read(call, "u", &cookie);
            inhibitions_.lock()->erase(cookie);
            return sd_bus_reply_method_return(call, "");
        }
        const char *application = "", *reason = "";
        sd_bus_message_read(call, "ss", &application, &reason);
        const auto inhibitions = inhibitions_.lock();
        cookie = ++lastCookie_;
        (*inhibitions)[cookie] = {sd_bus_message_get_sender(call),
                                  fmt::format("{}: {}", application, reason)};
        return sd_bus_reply_method_return(call, "u", cookie);
    }

    Guarded<std::map<std::uint32_t, std::pair<std::string, std::string>>> inhibitions_;
    std::uint32_t lastCookie_ = 0;
    InhibitService service_{openSessionBus(), "org.freedesktop.PowerManagement",
                            "/org/freedesktop/PowerManagement/Inhibit",
                            [this](auto* call) { return answer(call); }};
};

auto screenSaverInfo() {
    const XConnection x;
    return x.ask(xcb_screensaver_query_info, xcb_screensaver_query_info_reply, x.root());
}

bool isScreenBlanked() {
    return screenSaverInfo()->state == XCB_SCREENSAVER_STATE_ON;
}

class LinuxPowerTest : public testing::Test {
protected:
    LinuxPowerTest() {
        manager.onSystemWillSleep = [this] { events.push_back("sleep"); };
        manager.onSystemDidWake = [this] { events.push_back("wake"); };
    }

    void TearDown() override { mustRun("xset s off s reset"); }

    [[nodiscard]] bool hasHeard(std::size_t count) {
        return main.runUntil([&] { return events.size() >= count; });
    }

    TestScheduler main;
    LinuxPower power;
    PavoPowerManager manager{power, main};
    std::vector<std::string> events;
};

TEST_F(LinuxPowerTest, HoldsLogindsLocksWhileStreamingAndDoesWithoutLogind) {
    const LogRecorder log;
    manager.setStreaming(true);
    manager.setStreaming(true);
    EXPECT_EQ(log.count("logind is missing"), 1);

    const LogindLocks logind;
    manager.setStreaming(true);
    manager.setHeadlessActivity(true);
    EXPECT_THAT(logind.held(),
                ElementsAre("block idle by Pavoline: Pavoline active display stream",
                            "delay sleep by Pavoline: Pavoline live display streaming"));

    manager.setStreaming(false);
    EXPECT_TRUE(eventually([&] { return logind.held().empty(); }));
}

TEST_F(LinuxPowerTest, KeepsTheDesktopsPowerManagerFromSuspendingWhileStreamingWhereItRuns) {
    manager.setStreaming(true);
    manager.setStreaming(false);

    const DesktopPowerManager desktop;
    manager.setStreaming(true);
    manager.setStreaming(true);
    EXPECT_THAT(desktop.held(), ElementsAre("Pavoline: Pavoline active display stream"));

    manager.setStreaming(false);
    EXPECT_TRUE(eventually([&] { return desktop.held().empty(); }));
}

TEST_F(LinuxPowerTest, HearsOfSleepAndWakeFromLogindAlone) {
    const Bus logind = openSystemBus();
    ASSERT_GE(sd_bus_request_name(logind.get(), logindName, 0), 0);

    const Bus impostor = openSystemBus();
    prepareForSleep(impostor, false);
    std::istringstream names(
        mustRun("dbus-send --system --print-reply=literal --dest=org.freedesktop.DBus / "
                "org.freedesktop.DBus.ListNames"));
    for (std::string name; names >> name;) {
        if (name.starts_with(':')) prepareForSleep(impostor, false, name.c_str());
    }

    prepareForSleep(logind, true);
    prepareForSleep(logind, false);
    ASSERT_TRUE(hasHeard(2));
    EXPECT_THAT(events, ElementsAre("sleep", "wake"));
}

TEST_F(LinuxPowerTest, UserActivityWakesBlankedScreensAndOnlyThose) {
    const LogRecorder log;
    mustRun("xset s 600");
    manager.declareUserActivity("lit already");
    mustRun("xset s activate");
    ASSERT_TRUE(isScreenBlanked());

    manager.declareUserActivity("blanked");
    EXPECT_FALSE(isScreenBlanked());
    ASSERT_TRUE(hasHeard(1));
    EXPECT_THAT(events, ElementsAre("wake"));
    EXPECT_EQ(log.count("Screens did wake"), 1);
}

TEST_F(LinuxPowerTest, TheScreenSaverWaitsUntilTheStreamEnds) {
    Guarded<std::string> client;
    const InhibitService desktop(openSessionBus(), "org.freedesktop.ScreenSaver",
                                 "/org/freedesktop/ScreenSaver", [&](sd_bus_message* call) {
                                     *client.lock() = sd_bus_message_get_sender(call);
                                     return sd_bus_reply_method_return(call, "u", 1);
                                 });
    const auto isDesktopInhibited = [&] { return isOnSessionBus(client.copy()); };

    manager.setStreaming(true);
    mustRun("xset s 1 s reset");
    ASSERT_TRUE(eventually([] { return screenSaverInfo()->ms_since_user_input > 1500; }));
    EXPECT_FALSE(isScreenBlanked());
    EXPECT_TRUE(isDesktopInhibited());

    manager.setStreaming(false);
    EXPECT_TRUE(eventually(isScreenBlanked));
    EXPECT_TRUE(eventually([&] { return !isDesktopInhibited(); }));
}

}  // namespace
}  // namespace pavo::test
