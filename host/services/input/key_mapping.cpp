/*
 * Translates the tablet's keys into key events in two ways. A hardware usage is looked up in a
 * table of runs and becomes a down or an up, with text or a legend added as the modifiers call
 * for. Plain text is split into characters, each becoming a tap of a key or a tap that carries
 * text. Both ways share the table of characters that mean a key.
 */
#include "host/services/input/key_mapping.h"

#include <algorithm>
#include <array>

#include "host/services/input/modifier_flags.h"
#include "platform/text.h"

namespace pavo {
namespace {

/// Usages in a row that stand for keys in a row.
struct UsageRun {
    std::uint16_t first;
    std::uint16_t last;
    VirtualKey firstKey;
};

// Each run relies on `VirtualKey` listing its keys in the order of the usages, so reordering that
// enum breaks the mapping. Usages between runs, such as 0x32, map to nothing.
constexpr auto usageRuns = std::to_array<UsageRun>({
    {0x04, 0x1D, VirtualKey::a},
    {0x1E, 0x27, VirtualKey::digit1},
    {0x28, 0x2B, VirtualKey::enter},
    {0x2C, 0x2C, VirtualKey::space},
    {0x2D, 0x31, VirtualKey::minus},
    {0x33, 0x38, VirtualKey::semicolon},
    {0x39, 0x39, VirtualKey::capsLock},
    {0x3A, 0x45, VirtualKey::f1},
    {0x49, 0x4E, VirtualKey::insert},
    {0x4F, 0x52, VirtualKey::rightArrow},
    {0xE0, 0xE7, VirtualKey::leftControl},
});

/// A character that stands for a key and is never text.
struct KeyCharacter {
    std::string_view character;
    VirtualKey key;
};

constexpr auto keyCharacters = std::to_array<KeyCharacter>({
    {"\x7F", VirtualKey::backspace},
    {"\x1B", VirtualKey::escape},
    {"\t", VirtualKey::tab},
    {"\n", VirtualKey::enter},
    {"\uF700", VirtualKey::upArrow},
    {"\uF701", VirtualKey::downArrow},
    {"\uF702", VirtualKey::leftArrow},
    {"\uF703", VirtualKey::rightArrow},
});

std::optional<VirtualKey> keyMeantBy(std::string_view character) {
    const auto row = std::ranges::find(keyCharacters, character, &KeyCharacter::character);
    return row != keyCharacters.end() ? std::optional(row->key) : std::nullopt;
}

// Space, control characters and anything longer than one byte have no legend.
std::optional<char> legendOf(std::string_view text) {
    const bool isVisibleAscii = text.size() == 1 && text[0] > ' ' && text[0] <= '~';
    return isVisibleAscii ? std::optional(text[0]) : std::nullopt;
}

KeyEvent tapFor(std::string_view character, std::optional<Modifiers> modifiers) {
    KeyEvent tap{.key = character == "\r" ? VirtualKey::enter : keyMeantBy(character),
                 .modifiers = modifiers};
    if (!tap.key) tap.text = character;
    // Set after the text was filled in, so a space carries both its key and its text; set earlier,
    // the key would suppress the text.
    if (character == " ") tap.key = VirtualKey::space;
    return tap;
}

}  // namespace

std::optional<VirtualKey> hidUsageToVirtualKey(std::uint16_t usage) {
    for (const auto& [first, last, firstKey] : usageRuns) {
        if (usage >= first && usage <= last) {
            // Usage 0x06 is in the run from 0x04, and so gives the key two after `a`.
            return static_cast<VirtualKey>(static_cast<int>(firstKey) + usage - first);
        }
    }
    return std::nullopt;
}

KeyEvent keyEventFor(VirtualKey key, const PavoKeyEvent& event) {
    const bool isDown = event.isKeyDown == true;
    KeyEvent result{.action = isDown ? KeyEvent::Action::down : KeyEvent::Action::up,
                    .key = key,
                    .modifiers = modifiersOf(event.modifierFlags)};
    // An up writes nothing, and the text of a key such as Escape or an arrow is a control or
    // private character that must not be typed.
    if (!isDown || event.isSpecial || keyMeantBy(event.text)) return result;

    // Absent modifiers count as none for this choice only; the event itself still leaves them
    // unset.
    const Modifiers modifiers = result.modifiers.value_or(Modifiers{});
    if (!modifiers.makeShortcut()) {
        result.text = event.text;
    } else if (!modifiers.option) {
        // With Option the text is another character than the one on the key.
        result.legend = legendOf(event.text);
    }
    return result;
}

std::vector<KeyEvent> tapsFor(std::string_view text, std::optional<Modifiers> modifiers) {
    const auto all = characters(text);
    std::vector<KeyEvent> taps;
    taps.reserve(all.size());
    for (const auto character : all) taps.push_back(tapFor(character, modifiers));
    return taps;
}

}  // namespace pavo
