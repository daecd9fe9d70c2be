#pragma once

#include <optional>
#include <string>
#include <vector>

#include <xcb/randr.h>

#include "platform/displays.h"
#include "platform/linux/x11/x_connection.h"
#include "platform/linux/x11/x_geometry.h"

namespace pavo {

struct RandrMode {
    xcb_randr_mode_t id = XCB_NONE;
    std::string name;

    static constexpr std::string_view ourPrefix = "pavoline-";
    bool isOurs() const { return name.starts_with(ourPrefix); }
};

/// A connector, real or virtual. It is on while it has a CRTC.
struct RandrOutput {
    xcb_randr_output_t id = XCB_NONE;
    std::string name;
    bool isConnected = false;
    xcb_randr_crtc_t crtc = XCB_NONE;
    std::vector<xcb_randr_crtc_t> possibleCrtcs;
    std::vector<xcb_randr_mode_t> modes;

    /// Made up by the driver, so that `isConnected` says nothing about a monitor.
    bool isVirtual() const;
    bool isBuiltIn() const;
    bool canBeBorrowed() const { return isVirtual() || !isConnected; }
};

/// What shows a part of the root window on some outputs.
struct RandrCrtc {
    xcb_randr_crtc_t id = XCB_NONE;
    xcb_randr_mode_t mode = XCB_NONE;
    XArea area;
    std::uint16_t rotation = XCB_RANDR_ROTATION_ROTATE_0;
    std::vector<xcb_randr_output_t> outputs;

    bool isOn() const { return mode != XCB_NONE; }
    bool operator==(const RandrCrtc&) const = default;
};

/// All that a change of the layout can touch.
struct RandrLayout {
    std::vector<RandrCrtc> crtcs;
    xcb_randr_output_t primary = XCB_NONE;
    Size screenSize;

    /// The smallest area that holds every CRTC that is on, less `ignored`.
    XArea extent(xcb_randr_crtc_t ignored = XCB_NONE) const;

    /// Moves the CRTCs together, so that their extent begins at `origin`.
    void moveTo(XPixel origin);

    bool operator==(const RandrLayout&) const = default;
};

/// The output that we have borrowed, and the layout to go back to. It is kept on the root window,
/// where it lasts exactly as long as the changes that it describes, whatever happens to us.
struct OutputLoan {
    xcb_randr_output_t output = XCB_NONE;
    xcb_randr_output_t primary = XCB_NONE;
    Size screenSize;
    XArea extent;

    static constexpr std::string_view property = "_PAVOLINE_OUTPUT_LOAN";
};

/// What the server knows of its displays at one moment.
struct RandrState {
    /// Needs RandR 1.3. Does not make the server probe its outputs, which can take a second.
    static RandrState read(const XConnection& x);

    /// Null when there is no such thing.
    const RandrOutput* output(xcb_randr_output_t id) const;
    const RandrCrtc* crtc(xcb_randr_crtc_t id) const;
    const RandrMode* mode(xcb_randr_mode_t id) const;
    const RandrCrtc* freeCrtc(const RandrOutput& output) const;

    /// The output that a virtual display has, or else the one that it should get.
    const RandrOutput* spareOutput() const;

    DisplayKind kindOf(const RandrOutput& output) const;

    /// Throws `std::runtime_error` when the screen cannot be made that large.
    void requireRoomFor(Size size) const;

    xcb_timestamp_t configTime = XCB_CURRENT_TIME;
    Size minScreenSize;
    Size maxScreenSize;
    std::vector<RandrOutput> outputs;
    std::vector<RandrMode> modes;
    RandrLayout layout;
    std::optional<OutputLoan> loan;
};

}  // namespace pavo
