#include "tests/support/control_mutator.h"

#include <array>
#include <cctype>
#include <cmath>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace pavo::test {
namespace {

using Json = nlohmann::json;

/// Marks a text that goes into the document as it is, unquoted: numbers that no JSON library
/// writes, bytes that are not UTF-8, nesting deeper than a tree is worth building for.
constexpr std::string_view rawMark = "\x01raw:";

// Kept as text because several would not survive as numbers: 9007199254740993 is 2^53 + 1, which a
// double rounds, 18446744073709551616 is 2^64, one more than 64 bits hold, and 1e999 exceeds a
// double. 319, 321, 7681 and 7682 lie just off the sizes that wellFormed() draws, which are even
// numbers from 320 to 7680.
constexpr auto oddNumbers = std::to_array<std::string_view>({
    "0",
    "-0",
    "-0.0",
    "1",
    "-1",
    "2",
    "3",
    "0.5",
    "-0.5",
    "1.5",
    "2.0",
    "1e2",
    "60",
    "120",
    "319",
    "320",
    "321",
    "7680",
    "7681",
    "7682",
    "65535",
    "65536",
    "70000",
    "4294967295",
    "4294967296",
    "9007199254740993",
    "9223372036854775807",
    "9223372036854775808",
    "-9223372036854775808",
    "-9223372036854775809",
    "18446744073709551615",
    "18446744073709551616",
    "123456789012345678901234567890",
    "1e308",
    "-1e308",
    "1e999",
    "-1e999",
    "1e-999",
    "5e-324",
    "2.2250738585072014e-308",
});

/// Values of the protocol, in the right and the wrong letter case, and texts that break things
/// that take texts for names, paths or commands.
constexpr auto oddWords = std::to_array<std::string_view>({
    "",
    " ",
    "left",
    "Left",
    "LEFT",
    "right",
    "bottom",
    "Bottom",
    "top",
    "extend",
    "Extend",
    "mirror",
    "Mirror",
    "native",
    "Native",
    "native1x",
    "largerText",
    "moreSpace",
    "automatic",
    "smooth",
    "fast",
    "balanced",
    "quality",
    "USB",
    "usb",
    "Wi-Fi",
    "wifi",
    "Tailscale",
    "VPN",
    "Bluetooth",
    "hevc",
    "HEVC",
    "h264",
    "av1",
    "credential-rotation-v1",
    "test-tablet",
    "169.254.1.1",
    "100.64.0.20",
    "::1",
    "fe80::1%eth0",
    "0.0.0.0",
    "user_switch",
    "mac_handover_target",
    "%s%s%s%n",
    "../../../../etc/passwd",
    "'; DROP TABLE devices; --",
    "$(kill -9 0)",
    "`reboot`",
    "\r\n",
    "\t",
    "\u202e\u0645\u0631\u062d\u0628\u0627",
    "\U0001F600",
    "e\u0301\u0301\u0301",
    "\xEF\xBB\xBF",
});

class Dice {
public:
    explicit Dice(std::mt19937_64& random) : random_(random) {}

    template <class Range>
    std::string wordOr(const Range& valid) {
        // The fallback can hit a valid word too, since oddWords holds some, such as "native".
        return chance(0.8) ? std::string(pick(valid)) : word();
    }

    bool chance(double probability) { return std::bernoulli_distribution(probability)(random_); }

    std::int64_t between(std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random_);
    }

    double real(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random_);
    }

    template <class Range>
    const auto& pick(const Range& range) {
        // The range must not be empty, as the bounds would then be 0 and -1. The result refers
        // into the range, so a pick from a temporary must be copied within the same expression.
        return range[static_cast<std::size_t>(between(0, std::ssize(range) - 1))];
    }

    std::string word() { return std::string(pick(oddWords)); }

    /// Mostly short; one in a hundred runs to a mebibyte, which is past the limit of a control
    /// packet once it is quoted.
    std::string text() {
        if (chance(0.4)) return word();
        std::size_t length = static_cast<std::size_t>(between(1, 64));
        if (chance(0.09)) length = static_cast<std::size_t>(between(65, 4096));
        // The exponent is drawn, not the length, so each doubling between 4096 and 1048576 is
        // equally likely. This replaces whatever length was drawn above.
        if (chance(0.01)) length = static_cast<std::size_t>(std::exp2(real(12, 20)));
        std::string text(length, static_cast<char>(between(' ', '~')));
        if (chance(0.5)) {
            for (auto& character : text) character = static_cast<char>(between(' ', '~'));
        }
        if (chance(0.1)) text[static_cast<std::size_t>(between(0, std::ssize(text) - 1))] = '\0';
        return text;
    }

    /// A stand-in for `literal`, which `print` puts in its place.
    Json raw(std::string_view literal) {
        // The number is the index in `raws`: the first literal yields the mark followed by 0.
        // print() must therefore get the raws of the Dice that made the document.
        raws.emplace_back(literal);
        return std::string(rawMark) + std::to_string(raws.size() - 1);
    }

    std::vector<std::string> raws;

    Json number() {
        if (chance(0.3)) return real(-1e6, 1e6);
        return raw(pick(oddNumbers));
    }

    Json nesting() {
        // A depth of 2 gives [[1]] or {"a":{"a":1}}.
        const auto depth = static_cast<std::size_t>(between(2, 2000));
        const bool isArray = chance(0.5);
        std::string text;
        for (std::size_t level = 0; level < depth; ++level) text += isArray ? "[" : "{\"a\":";
        text += "1";
        for (std::size_t level = 0; level < depth; ++level) text += isArray ? "]" : "}";
        return raw(text);
    }

    /// Anything at all, of any type, with odd numbers and texts weighed in.
    Json value() {
        switch (between(0, 9)) {
            case 0: return nullptr;
            case 1: return chance(0.5);
            case 2:
            case 3: return number();
            case 4:
            case 5: return text();
            case 6: return Json::array({number(), text(), nullptr});
            case 7: return Json::object({{word(), number()}});
            // In an ordinary string these bytes would be lost, since print() has invalid UTF-8
            // replaced.
            case 8: return raw("\"\xFF\xFE not UTF-8 \xC3\"");
            default: return nesting();
        }
    }

    /// Mostly of the same type as `original`, since that is what gets furthest into the host.
    Json valueLike(const Json& original) {
        if (chance(0.4)) return value();
        if (original.is_string()) return text();
        if (original.is_number()) return number();
        if (original.is_array()) {
            Json array = Json::array();
            for (auto count = between(0, 4); count > 0; --count) array.push_back(text());
            return array;
        }
        return value();
    }

private:
    std::mt19937_64& random_;
};

/// Changes one or more members of the record in `object`, which may be any value.
void mutateRecord(Json& object, Dice& dice) {
    if (!object.is_object()) return;
    bool isChanged = false;
    // erase() returns the member after the erased one, so the loop steps forward itself only past
    // members that stay. About 15% of the members go, and 30% of the rest, some 25% of all, get a
    // new value.
    for (auto member = object.begin(); member != object.end();) {
        if (dice.chance(0.15)) {
            member = object.erase(member);
            isChanged = true;
            continue;
        }
        if (dice.chance(0.3)) {
            member.value() = dice.valueLike(member.value());
            isChanged = true;
        }
        ++member;
    }
    // A record in which the loop touched nothing, such as an empty one, is certain to have a
    // member set here.
    if (!isChanged || dice.chance(0.2))
        object[dice.chance(0.5) ? dice.word() : "extra"] = dice.value();
}

/// Breaks what surrounds the record: its name, its "_0", the document itself.
void mutateEnvelope(Json& envelope, Dice& dice) {
    // The envelope must be an object with at least one member, whose key is the message name.
    // `body` refers into the envelope, so the cases that wrap it anew copy it into the new
    // document before the old one is replaced.
    const std::string name = envelope.begin().key();
    Json& body = envelope.begin().value();
    switch (dice.between(0, 8)) {
        case 0:
            envelope = Json::object(
                {{dice.pick(std::to_array({"changeBrightness", "ping", "_0", "", "HELLO"})),
                  body}});
            break;
        case 1: {
            std::string renamed = name;
            // Changes the case of the first letter alone: "ping" becomes "Ping".
            renamed[0] = static_cast<char>(std::toupper(renamed[0]));
            envelope = Json::object({{renamed, body}});
            break;
        }
        // Leaves the first message in place, so the document names two, unless that one was
        // changeAudio itself and is overwritten.
        case 2: envelope["changeAudio"] = Json::object({{"_0", {{"enabled", true}}}}); break;
        case 3: body = dice.value(); break;
        case 4: body.erase("_0"); break;
        case 5: body["_0"] = dice.chance(0.5) ? Json(nullptr) : dice.value(); break;
        case 6: envelope = Json::array({envelope, dice.value()}); break;
        case 7: envelope[dice.word()] = dice.value(); break;
        default: envelope = dice.value(); break;
    }
}

/// The text of the document, with the stand-ins replaced.
std::string print(const Json& document, const std::vector<std::string>& raws) {
    std::string text = document.dump(-1, ' ', false, Json::error_handler_t::replace);
    // dump() writes the first byte of rawMark as an escape sequence, so the search is for that
    // escaped form, with the opening quote.
    const std::string marker = "\"\\u0001raw:";
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
        const auto begin = at + marker.size();
        const auto end = text.find('"', begin);
        const auto& literal = raws.at(std::stoul(text.substr(begin, end - begin)));
        text.replace(at, end + 1 - at, literal);
        at += literal.size();
    }
    return text;
}

}  // namespace

PavoControlMessage ControlMutator::wellFormed(std::size_t index, const PavoHello& ownHello) {
    Dice dice(random_);
    // Doubling keeps the sizes even: 160 gives 320, and 3840 gives 7680.
    const auto size = [&] { return 2 * dice.between(160, 3840); };
    const auto unit = [&] { return dice.real(0, 1); };
    switch (index) {
        case 0: {
            PavoHello hello = ownHello;
            if (dice.chance(0.05)) {
                hello.pixelWidth = size();
                hello.pixelHeight = size();
            }
            hello.isProMotion = dice.chance(0.2);
            if (dice.chance(0.3)) hello.supportedCodecs = {"h264", "hevc"};
            return hello;
        }
        case 1: return PavoWelcome{.sessionId = dice.text(), .hostName = dice.text()};
        case 2: return PavoStreamReady{};
        case 3:
            return PavoPresetChange{
                dice.wordOr(std::to_array({"largerText", "native", "moreSpace", "native1x"})),
                dice.chance(0.5) ? 60 : 120};
        case 4:
            return PavoQualityChange{
                dice.wordOr(std::to_array({"automatic", "smooth", "fast", "balanced", "quality"}))};
        case 5: return PavoAudioChange{dice.chance(0.5)};
        case 6:
            return PavoScreenModeChange{dice.chance(0.5) ? PavoScreenMode::extend
                                                         : PavoScreenMode::mirror};
        case 7: return PavoTargetDisplayChange{dice.between(1, 2)};
        case 8:
            return PavoTransportChange{
                .transportType =
                    std::string(dice.pick(std::to_array({"USB", "Wi-Fi", "Tailscale", "VPN"}))),
                .targetHost = dice.chance(0.5) ? std::optional(dice.word()) : std::nullopt,
                .targetPort = 9339,
                .reason = "user_switch",
            };
        case 9:
            return PavoTouchEvent{.phase = dice.word(), .x = unit(), .y = unit(), .tapCount = 1};
        case 10: return PavoPencilEvent{.phase = "hover", .x = unit(), .y = unit()};
        case 11: return PavoKeyEvent{.text = dice.word(), .isSpecial = dice.chance(0.5)};
        case 12: return PavoCursorEvent{.x = unit(), .y = unit(), .isVisible = true};
        case 13: return PavoStatsEvent{.fps = 60, .mbps = unit() * 100, .transport = "Wi-Fi"};
        case 14: return PavoAuthReject{dice.text()};
        case 15: return PavoAuthPrompt{dice.text(), dice.text()};
        case 16: return PavoDisconnect{dice.text()};
        case 17: return PavoKeyframeRequest{dice.text()};
        case 18: {
            constexpr auto edges = std::to_array(
                {PavoScreenPosition::left, PavoScreenPosition::right, PavoScreenPosition::bottom});
            return PavoScreenPositionChange{dice.pick(edges)};
        }
        case 19:
            return PavoCredentialRotate{.installationId = dice.text(),
                                        .epoch = dice.between(0, 9),
                                        .identity = dice.text(),
                                        .secret = dice.text()};
        // Takes each index without a case above, so a type added to the variant is not produced
        // until it has a case of its own.
        default: return PavoCredentialRotateAck{dice.between(0, 9), dice.text()};
    }
}

Bytes ControlMutator::next(const PavoHello& ownHello) {
    Dice dice(random_);
    constexpr auto caseCount = std::variant_size_v<PavoControlMessage>;
    const auto index = static_cast<std::size_t>(dice.between(0, caseCount - 1));
    const auto encoded = encodeJSON(wellFormed(index, ownHello)).value();
    Json envelope = Json::parse(asText(encoded));

    const auto kind = dice.real(0, 1);
    // About 40% of the messages get a changed record and 15% a changed envelope; the other 45%
    // keep the content that wellFormed() gave them.
    if (kind < 0.4) {
        Json& body = envelope.begin().value();
        // A body without "_0" is treated as the record itself.
        if (body.contains("_0")) {
            mutateRecord(body["_0"], dice);
        } else {
            mutateRecord(body, dice);
        }
    } else if (kind < 0.55) {
        mutateEnvelope(envelope, dice);
    }
    std::string text = print(envelope, dice.raws);
    // Works on the finished text, so the cut can fall within a literal or a character. A length of
    // 0 leaves an empty payload, and the full length changes nothing.
    if (dice.chance(0.02)) text.resize(static_cast<std::size_t>(dice.between(0, std::ssize(text))));
    if (dice.chance(0.01)) text += dice.chance(0.5) ? "}" : " trailing";

    // Counted after the cut and the addition, so the total matches the bytes returned.
    messageCount_ += 1;
    byteCount_ += text.size();
    return toBytes(text);
}

}  // namespace pavo::test
