/*
 * Takes a snapshot of the X server's RandR setup as plain values. `RandrState::read` first asks
 * for the resources, the size range, the primary output and the root geometry. From the resources
 * it then builds the lists of outputs, modes and CRTCs. Modes lie in the resources reply itself,
 * while outputs and CRTCs are just ids there and take one more request each. Names and lists are
 * copied, so the result doesn't depend on the replies.
 */
#include <cstring>
#include <span>

#include "platform/linux/randr/randr_state.h"

namespace pavo {
namespace {

using Resources = xcb_randr_get_screen_resources_current_reply_t;

// Copies a counted array that lies inside a reply, so that the list outlives it. The braces pick
// the constructor from two iterators, since the items here are integer ids, to which a pointer
// doesn't convert.
template <class Item>
std::vector<Item> listOf(const Item* first, int count) {
    return {first, first + count};
}

/// Sends the request for every one of `ids` before it waits for the first reply, and hands each id
/// that the server knows to `use` with its reply.
template <class Request, class Reply, class Cookie, class Use>
void askAboutEach(const XConnection& x, std::span<const std::uint32_t> ids, Request request,
                  Reply* (*replyTo)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                  xcb_timestamp_t configTime, Use use) {
    std::vector<Cookie> cookies;
    // Sending first makes the requests share one round trip: for four outputs the wait is about
    // that of one, not four.
    for (const auto id : ids) cookies.push_back(request(x.get(), id, configTime));
    // Cookie i belongs to id i. An id that is gone by now gives a null reply and is skipped, so
    // the caller's list can be shorter than `ids`.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const XOwned<Reply> reply(replyTo(x.get(), cookies[i], nullptr));
        if (reply) use(ids[i], *reply);
    }
}

std::vector<RandrOutput> readOutputs(const XConnection& x, const Resources& resources) {
    std::vector<RandrOutput> outputs;
    askAboutEach(
        x, {xcb_randr_get_screen_resources_current_outputs(&resources), resources.num_outputs},
        xcb_randr_get_output_info, xcb_randr_get_output_info_reply, resources.config_timestamp,
        [&](xcb_randr_output_t id, const auto& info) {
            // The name has no terminating zero, so its length must come from `name_len`.
            const auto* name = xcb_randr_get_output_info_name(&info);
            // A connection that the driver reports as unknown counts as connected, because just
            // the explicit "disconnected" is ruled out.
            outputs.push_back(
                {.id = id,
                 .name = std::string(name, name + info.name_len),
                 .isConnected = info.connection != XCB_RANDR_CONNECTION_DISCONNECTED,
                 .crtc = info.crtc,
                 .possibleCrtcs = listOf(xcb_randr_get_output_info_crtcs(&info), info.num_crtcs),
                 .modes = listOf(xcb_randr_get_output_info_modes(&info), info.num_modes)});
        });
    return outputs;
}

std::vector<RandrCrtc> readCrtcs(const XConnection& x, const Resources& resources) {
    std::vector<RandrCrtc> crtcs;
    askAboutEach(x, {xcb_randr_get_screen_resources_current_crtcs(&resources), resources.num_crtcs},
                 xcb_randr_get_crtc_info, xcb_randr_get_crtc_info_reply, resources.config_timestamp,
                 [&](xcb_randr_crtc_t id, const auto& info) {
                     crtcs.push_back({.id = id,
                                      .mode = info.mode,
                                      .area = {info.x, info.y, info.width, info.height},
                                      .rotation = info.rotation,
                                      .outputs = listOf(xcb_randr_get_crtc_info_outputs(&info),
                                                        info.num_outputs)});
                 });
    return crtcs;
}

std::vector<RandrMode> modesOf(const Resources& resources) {
    std::vector<RandrMode> modes;
    // The names of all modes form one run of characters without separators, in the order of the
    // modes. After "1920x1080" with length 9, the next name starts at offset 9, so the loop has to
    // step past every name.
    const auto* name = xcb_randr_get_screen_resources_current_names(&resources);
    for (const auto& info :
         std::span(xcb_randr_get_screen_resources_current_modes(&resources), resources.num_modes)) {
        modes.push_back({info.id, std::string(name, name + info.name_len)});
        name += info.name_len;
    }
    return modes;
}

std::optional<OutputLoan> readLoan(const XConnection& x) {
    const auto bytes = x.property(x.root(), x.atom(OutputLoan::property));
    // The property holds the raw bytes of the struct, so a value of any other size can't be a loan
    // and is taken for none.
    if (bytes.size() != sizeof(OutputLoan)) return std::nullopt;
    OutputLoan loan;
    std::memcpy(&loan, bytes.data(), sizeof loan);
    return loan;
}

}  // namespace

RandrState RandrState::read(const XConnection& x) {
    const auto root = x.root();
    // The "current" request returns what the server already knows, without the slow probing of the
    // outputs.
    const auto resources = x.ask(xcb_randr_get_screen_resources_current,
                                 xcb_randr_get_screen_resources_current_reply, root);
    const auto range =
        x.ask(xcb_randr_get_screen_size_range, xcb_randr_get_screen_size_range_reply, root);
    const auto primary =
        x.ask(xcb_randr_get_output_primary, xcb_randr_get_output_primary_reply, root);
    const auto screen = x.ask(xcb_get_geometry, xcb_get_geometry_reply, root);
    // If one of the four is missing the whole state stays at its defaults, so that callers don't
    // get a half-filled one.
    if (!resources || !range || !primary || !screen) return {};

    return {.configTime = resources->config_timestamp,
            .minScreenSize = {range->min_width, range->min_height},
            .maxScreenSize = {range->max_width, range->max_height},
            .outputs = readOutputs(x, *resources),
            .modes = modesOf(*resources),
            .layout = {readCrtcs(x, *resources), primary->output, {screen->width, screen->height}},
            .loan = readLoan(x)};
}

}  // namespace pavo
