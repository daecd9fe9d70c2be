/*
 * Translates between the parts of the benchmark and their names, with one table behind the full
 * set, the parser and the printed list, so that a part added to the table reaches all three.
 */
#include "bench/parts.h"

#include <array>
#include <ranges>
#include <string>
#include <utility>

namespace pavo::bench {
namespace {

constexpr auto names = std::to_array<std::pair<Part, std::string_view>>({
    {Part::usb, "usb"},
    {Part::motion, "motion"},
    {Part::latency, "latency"},
    {Part::screen, "screen"},
    {Part::link, "link"},
    {Part::memory, "memory"},
    {Part::sound, "sound"},
});

}  // namespace

Parts allParts() {
    Parts parts;
    for (const auto& [part, name] : names) parts.insert(part);
    return parts;
}

std::optional<Parts> partsNamed(std::string_view list) {
    Parts parts;
    for (const auto word : std::views::split(list, ',')) {
        const std::string_view name(word.begin(), word.end());
        const auto found =
            std::ranges::find(names, name, &std::pair<Part, std::string_view>::second);
        // One unknown word discards the whole list, and so does the empty word in "usb,,link" or
        // after a trailing comma. A name given twice counts once, as the set holds it once.
        if (found == names.end()) return std::nullopt;
        parts.insert(found->first);
    }
    return parts;
}

std::string partNames() {
    std::string list;
    for (const auto& [part, name] : names) list += (list.empty() ? "" : ",") + std::string(name);
    return list;
}

}  // namespace pavo::bench
