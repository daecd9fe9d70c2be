#include "platform/linux/linux_platform.h"

#include "platform/linux/bonjour/avahi_bonjour.h"
#include "platform/linux/capture/x11_screen_capture.h"
#include "platform/linux/host_name/system_host_name.h"
#include "platform/linux/input/x11_accessibility.h"
#include "platform/linux/input/x11_input_sink.h"
#include "platform/linux/input/x11_pointer.h"
#include "platform/linux/login/xdg_login_items.h"
#include "platform/linux/network/linux_network.h"
#include "platform/linux/network_interfaces/linux_network_interfaces.h"
#include "platform/linux/power/linux_power.h"
#include "platform/linux/preferences/file_preferences.h"
#include "platform/linux/programs/linux_programs.h"
#include "platform/linux/secrets/secret_service_store.h"
#include "platform/linux/settings/desktop_settings.h"
#include "platform/linux/sound/pulse_sound_capture.h"
#include "platform/linux/stream_sockets/linux_stream_sockets.h"
#include "platform/linux/video/software_compression.h"
#include "platform/linux/x11/x11_displays.h"
#include "platform/linux/x11/x11_permissions.h"

namespace pavo {

struct LinuxPlatform::Facilities {
    explicit Facilities(std::string_view preferencesDomain) : preferences(preferencesDomain) {}

    Clock clock;
    FilePreferences preferences;
    std::unique_ptr<SecretStore> secretStore = makeSecretServiceStore();
    SystemHostName hostName;

    X11Permissions permissions;
    X11Displays displays;
    X11ScreenCapture screenCapture{displays, permissions};
    X11InputSink inputSink{displays, clock};
    X11Pointer pointer{displays};
    X11Accessibility accessibility;
    PulseSoundCapture soundCapture;
    SoftwareCompression compression;

    LinuxNetworkInterfaces networkInterfaces;
    LinuxNetwork network{networkInterfaces};
    LinuxStreamSockets streamSockets;
    AvahiBonjour bonjour;

    LinuxPower power;
    LinuxPrograms programs;
    XdgLoginItems loginItems;
    DesktopSettings systemSettings;
};

LinuxPlatform::LinuxPlatform(std::string_view preferencesDomain)
    : facilities_(std::make_unique<Facilities>(preferencesDomain)) {}

LinuxPlatform::~LinuxPlatform() = default;

Platform LinuxPlatform::facilities() {
    Facilities& all = *facilities_;
    return {
        .accessibility = all.accessibility,
        .bonjour = all.bonjour,
        .compression = all.compression,
        .displays = all.displays,
        .hostName = all.hostName,
        .inputSink = all.inputSink,
        .loginItems = all.loginItems,
        .network = all.network,
        .networkInterfaces = all.networkInterfaces,
        .permissions = all.permissions,
        .pointer = all.pointer,
        .power = all.power,
        .preferences = all.preferences,
        .programs = all.programs,
        .screenCapture = all.screenCapture,
        .secretStore = *all.secretStore,
        .soundCapture = all.soundCapture,
        .streamSockets = all.streamSockets,
        .systemSettings = all.systemSettings,
    };
}

}  // namespace pavo
