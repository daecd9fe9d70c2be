#pragma once

namespace pavo {

/// Every facility of the operating system, for the one who hands them out to the services. Each has
/// a header of its own name in this folder.
struct Platform {
    class Accessibility& accessibility;
    class Bonjour& bonjour;
    class Compression& compression;
    class Displays& displays;
    class HostName& hostName;
    class InputSink& inputSink;
    class LoginItems& loginItems;
    class Network& network;
    class NetworkInterfaces& networkInterfaces;
    class Permissions& permissions;
    class Pointer& pointer;
    class Power& power;
    class Preferences& preferences;
    class Programs& programs;
    class ScreenCapture& screenCapture;
    class SecretStore& secretStore;
    class SoundCapture& soundCapture;
    class StreamSockets& streamSockets;
    class SystemSettings& systemSettings;
};

}  // namespace pavo
