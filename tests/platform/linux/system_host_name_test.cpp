/*
 * Checks where the host's name comes from: the pretty name, else the static one, else the
 * kernel's. The tests set the kernel's name directly and, for the other two, run a small hostname
 * service on the system bus. Names are changed through a bus call from a second connection, so the
 * service alters and announces them on its own thread. The kernel's name belongs to the whole
 * system, so each test sets the one it relies on.
 */
#include "platform/linux/host_name/system_host_name.h"

#include <atomic>

#include <gmock/gmock.h>
#include <unistd.h>

#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

constexpr BusObject hostnamedObject{"org.freedesktop.hostname1", "/org/freedesktop/hostname1",
                                    "org.freedesktop.hostname1"};

// Builds a new reader each time, so no name remembered from an earlier call can answer.
std::optional<std::string> readAs(std::string_view kernelName) {
    EXPECT_EQ(sethostname(kernelName.data(), kernelName.size()), 0);
    return SystemHostName().read();
}

/// Plays systemd-hostnamed on the desktop's system bus while it lives: it keeps two names, lets
/// them be set as `hostnamectl` does, and says when they change.
class Hostnamed {
public:
    Hostnamed() {
        Bus bus = openSystemBus();
        // The object is added before the bus name is requested, so whoever sees the name also
        // finds the object. The bus keeps `this`, so the service must stay where it was built.
        EXPECT_GE(sd_bus_add_object_vtable(bus.get(), nullptr, hostnamedObject.path,
                                           hostnamedObject.interface, vtable, this),
                  0);
        EXPECT_GE(sd_bus_request_name(bus.get(), hostnamedObject.service, 0), 0);
        // Last, because from here on the thread owns the bus and answers calls.
        thread_.emplace(std::move(bus), "hostnamed");
    }

    /// Returns once the change has been announced.
    static void setNames(const char* pretty, const char* staticName) {
        const Bus bus = openSystemBus();
        EXPECT_TRUE(call(bus, hostnamedObject, "SetPrettyHostname", "sb", pretty, 0));
        EXPECT_TRUE(call(bus, hostnamedObject, "SetStaticHostname", "sb", staticName, 0));
    }

    /// How often it was asked for its names.
    int reads() const { return reads_; }

private:
    // Like the real service, it touches its names on its own thread only.
    static int property(sd_bus*, const char*, const char*, const char* name, sd_bus_message* reply,
                        void* self, sd_bus_error*) {
        auto& service = *static_cast<Hostnamed*>(self);
        const bool isPretty = std::string_view(name) == "PrettyHostname";
        // Counts one of the two properties only, so a client that fetches both names counts as one
        // read.
        if (isPretty) ++service.reads_;
        return sd_bus_message_append(reply, "s",
                                     (isPretty ? service.pretty_ : service.static_).c_str());
    }

    // The bus passes a handler only `self`, so the field to change is a template argument and each
    // method gets its own instance.
    template <std::string Hostnamed::*field>
    static int set(sd_bus_message* call, void* self, sd_bus_error*) {
        const char* name = "";
        int isInteractive = 0;
        sd_bus_message_read(call, "sb", &name, &isInteractive);
        static_cast<Hostnamed*>(self)->*field = name;
        // The signal goes out before the reply, which is why `setNames` can promise that the
        // change has been announced when it returns. It carries no values, so a listener has to
        // ask again.
        sd_bus_emit_properties_changed(sd_bus_message_get_bus(call), hostnamedObject.path,
                                       hostnamedObject.interface, "PrettyHostname",
                                       "StaticHostname", nullptr);
        return sd_bus_reply_method_return(call, "");
    }

    static const sd_bus_vtable vtable[];

    std::string pretty_;
    std::string static_;
    // Raised on the service's thread and read on the test's.
    std::atomic<int> reads_ = 0;
    // Declared last, so the thread ends before the names that it serves are destroyed.
    std::optional<BusThread> thread_;
};

const sd_bus_vtable Hostnamed::vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("PrettyHostname", "s", property, 0, SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
    SD_BUS_PROPERTY("StaticHostname", "s", property, 0, SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
    SD_BUS_METHOD("SetPrettyHostname", "sb", "", set<&Hostnamed::pretty_>, 0),
    SD_BUS_METHOD("SetStaticHostname", "sb", "", set<&Hostnamed::static_>, 0),
    SD_BUS_VTABLE_END,
};

TEST(SystemHostName, WithoutHostnamedIsTheKernelsNameOfTheMomentWithoutItsDomain) {
    EXPECT_EQ(readAs(""), std::nullopt);
    // Linux reports this text when no host name was ever set, so it counts as no name.
    EXPECT_EQ(readAs("(none)"), std::nullopt);
    EXPECT_EQ(readAs("studio.example.org"), "studio");
    EXPECT_EQ(readAs("test-desktop"), "test-desktop");
}

TEST(SystemHostName, IsThePrettyNameElseTheStaticOneElseTheKernels) {
    // An empty name counts as unset and passes the choice on. The static name loses its domain
    // just as the kernel's does: "studio.example.org" becomes "studio".
    const struct {
        const char* pretty;
        const char* staticName;
        const char* name;
    } cases[] = {
        {"Ada’s Studio", "studio.example.org", "Ada’s Studio"},
        {"", "studio.example.org", "studio"},
        {"", "", "kernel"},
    };
    const Hostnamed hostnamed;
    for (const auto& [pretty, staticName, name] : cases) {
        Hostnamed::setNames(pretty, staticName);
        EXPECT_EQ(readAs("kernel"), name) << pretty << ", " << staticName;
    }
}

TEST(SystemHostName, AsksHostnamedOnlyAtFirstAndWhenItSaysANameChanged) {
    const Hostnamed hostnamed;
    Hostnamed::setNames("Ada’s Studio", "studio");
    const SystemHostName hostName;
    for (int read = 0; read < 3; ++read) EXPECT_EQ(hostName.read(), "Ada’s Studio");
    // Three reads of the name cost one request; the rest came from memory.
    EXPECT_EQ(hostnamed.reads(), 1);

    Hostnamed::setNames("", "studio");
    // The signal arrives on its own time, so the old name may still be returned for a moment.
    EXPECT_TRUE(eventually([&] { return hostName.read() == "studio"; }));
    // A second change shows that the reader still listens after the first.
    Hostnamed::setNames("Bob’s Studio", "studio");
    EXPECT_TRUE(eventually([&] { return hostName.read() == "Bob’s Studio"; }));
}

}  // namespace
}  // namespace pavo::test
