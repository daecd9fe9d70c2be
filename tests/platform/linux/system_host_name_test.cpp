#include "platform/linux/host_name/system_host_name.h"

#include <map>

#include <gmock/gmock.h>
#include <unistd.h>

#include "platform/guarded.h"
#include "platform/linux/power/bus.h"

namespace pavo::test {
namespace {

std::optional<std::string> readAs(std::string_view kernelName) {
    EXPECT_EQ(sethostname(kernelName.data(), kernelName.size()), 0);
    return SystemHostName().read();
}

/// Answers for systemd-hostnamed on the desktop's system bus while it lives.
class Hostnamed {
public:
    Hostnamed() {
        Bus bus = openSystemBus();
        const auto dispatch = [](sd_bus_message* call, void* self, sd_bus_error*) {
            if (sd_bus_message_is_method_call(call, "org.freedesktop.DBus.Properties", "Get") <= 0)
                return 0;
            const char* interface = "";
            const char* property = "";
            sd_bus_message_read(call, "ss", &interface, &property);
            const auto names = static_cast<Hostnamed*>(self)->names_.lock();
            const auto found = names->find(property);
            if (found == names->end()) {
                return sd_bus_reply_method_errorf(call, SD_BUS_ERROR_UNKNOWN_PROPERTY, "%s",
                                                  property);
            }
            return sd_bus_reply_method_return(call, "v", "s", found->second.c_str());
        };
        EXPECT_GE(
            sd_bus_add_object(bus.get(), nullptr, "/org/freedesktop/hostname1", dispatch, this), 0);
        EXPECT_GE(sd_bus_request_name(bus.get(), "org.freedesktop.hostname1", 0), 0);
        thread_.emplace(std::move(bus), "hostnamed");
    }

    void name(std::string pretty, std::string staticName) {
        *names_.lock() = {{"PrettyHostname", std::move(pretty)},
                          {"StaticHostname", std::move(staticName)}};
    }

private:
    Guarded<std::map<std::string, std::string, std::less<>>> names_;
    std::optional<BusThread> thread_;
};

TEST(SystemHostName, WithoutHostnamedIsTheKernelsNameOfTheMomentWithoutItsDomain) {
    EXPECT_EQ(readAs(""), std::nullopt);
    EXPECT_EQ(readAs("(none)"), std::nullopt);
    EXPECT_EQ(readAs("studio.example.org"), "studio");
    EXPECT_EQ(readAs("test-desktop"), "test-desktop");
}

TEST(SystemHostName, IsThePrettyNameElseTheStaticOne) {
    Hostnamed hostnamed;
    hostnamed.name("Ada’s Studio", "studio.example.org");
    EXPECT_EQ(readAs("kernel"), "Ada’s Studio");
    hostnamed.name("", "studio.example.org");
    EXPECT_EQ(readAs("kernel"), "studio");
    hostnamed.name("", "");
    EXPECT_EQ(readAs("kernel"), "kernel");
}

}  // namespace
}  // namespace pavo::test
