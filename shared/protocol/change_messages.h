#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shared/protocol/screen_mode.h"

namespace pavo {

// The control messages that change a running stream: requests from the tablet, and from the host
// word of what it has applied. A preset, quality or transport is a plain text, and the receiver
// ignores one that it does not know.

struct PavoPresetChange {
    std::string preset;
    std::int64_t targetFps = 0;

    static void fields(auto& self, auto& field) {
        field("preset", self.preset);
        field("targetFps", self.targetFps);
    }
    bool operator==(const PavoPresetChange&) const = default;
};

struct PavoQualityChange {
    std::string quality;

    static void fields(auto& self, auto& field) { field("quality", self.quality); }
    bool operator==(const PavoQualityChange&) const = default;
};

struct PavoAudioChange {
    bool enabled = false;

    static void fields(auto& self, auto& field) { field("enabled", self.enabled); }
    bool operator==(const PavoAudioChange&) const = default;
};

struct PavoScreenModeChange {
    PavoScreenMode mode = PavoScreenMode::extend;

    static void fields(auto& self, auto& field) { field("mode", self.mode); }
    bool operator==(const PavoScreenModeChange&) const = default;
};

struct PavoTargetDisplayChange {
    std::int64_t targetDisplayIndex = 0;  ///< 1 the host's own screen, 2 the virtual one.

    static void fields(auto& self, auto& field) {
        field("targetDisplayIndex", self.targetDisplayIndex);
    }
    bool operator==(const PavoTargetDisplayChange&) const = default;
};

struct PavoScreenPositionChange {
    PavoScreenPosition position = PavoScreenPosition::right;

    static void fields(auto& self, auto& field) { field("position", self.position); }
    bool operator==(const PavoScreenPositionChange&) const = default;
};

struct PavoTransportChange {
    std::string transportType;
    std::optional<std::string> targetHost;  ///< Where the sender is reached on that transport.
    std::optional<std::uint16_t> targetPort;
    std::optional<std::string> reason;

    static void fields(auto& self, auto& field) {
        field("transportType", self.transportType);
        field("targetHost", self.targetHost);
        field("targetPort", self.targetPort);
        field("reason", self.reason);
    }
    bool operator==(const PavoTransportChange&) const = default;
};

}  // namespace pavo
