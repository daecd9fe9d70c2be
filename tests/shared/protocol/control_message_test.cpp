/*
 * Fixes the JSON form of every control message and the conditions under which a text is refused. A
 * table pairs each message with its literal text, and both directions are checked against it, so a
 * renamed or reordered member shows up as a difference. The remaining tests cover what a reader
 * must tolerate, such as unknown members, and what it must reject, such as several cases in one
 * object, wrong types or excessive nesting.
 */
#include "shared/protocol/control_message.h"

#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "shared/protocol/packet.h"

namespace pavo::test {
namespace {

struct Example {
    PavoControlMessage message;
    std::string text;
};

// Values within a message mostly differ from each other, so that exchanged fields are noticed. The
// display index 4'294'967'297 is 2^32 + 1 and would become 1 if it were cut to 32 bits. A case
// with content wraps it in "_0", even the bare string of a disconnect, while streamReady has an
// empty object. Times are written as seconds with a fraction, so the zero time appears as 0.0.
const std::vector<Example> examples{
    {PavoHello{"id",
               "Tab",
               "iPad",
               2388,
               1668,
               2.5,
               true,
               {"hevc", "h264"},
               "t",
               "w",
               "ts",
               {{"c"}},
               "k"},
     R"({"hello":{"_0":{"deviceId":"id","deviceName":"Tab","deviceKind":"iPad","pixelWidth":2388,)"
     R"("pixelHeight":1668,"scaleFactor":2.5,"isProMotion":true,"supportedCodecs":["hevc","h264"],)"
     R"("authToken":"t","wifiIP":"w","tailscaleIP":"ts","capabilities":["c"],)"
     R"("credentialIdentity":"k"}}})"},
    {PavoWelcome{"s", "Host", "hevc", 4, 2, 60, true, "t", "USB", "w", "ts", "u", "new", 2, "left",
                 false},
     R"({"welcome":{"_0":{"sessionId":"s","hostName":"Host","chosenCodec":"hevc","targetWidth":4,)"
     R"("targetHeight":2,"targetFps":60,"audioEnabled":true,"sessionToken":"t",)"
     R"("transportType":"USB","macWifiIP":"w","macTailscaleIP":"ts","macUsbIP":"u",)"
     R"("displayMode":"new","activeDisplayIndex":2,"displayPosition":"left","isHeadless":false}}})"},
    {PavoStreamReady{}, R"({"streamReady":{}})"},
    {PavoPresetChange{"native", 120},
     R"({"changePreset":{"_0":{"preset":"native","targetFps":120}}})"},
    {PavoQualityChange{"new"}, R"({"changeQuality":{"_0":{"quality":"new"}}})"},
    {PavoAudioChange{false}, R"({"changeAudio":{"_0":{"enabled":false}}})"},
    {PavoScreenModeChange{PavoScreenMode::mirror},
     R"({"changeDisplayMode":{"_0":{"mode":"mirror"}}})"},
    {PavoTargetDisplayChange{4'294'967'297},
     R"({"changeTargetDisplay":{"_0":{"targetDisplayIndex":4294967297}}})"},
    {PavoTransportChange{"Wi-Fi", "h", 9339, "r"},
     R"({"changeTransport":{"_0":{"transportType":"Wi-Fi","targetHost":"h","targetPort":9339,)"
     R"("reason":"r"}}})"},
    {PavoTouchEvent{"began", 0.5, 1.5, 2, 8},
     R"({"touch":{"_0":{"phase":"began","x":0.5,"y":1.5,"tapCount":2,"modifierFlags":8}}})"},
    {PavoPencilEvent{"hover", 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 8},
     R"({"pencil":{"_0":{"phase":"hover","x":0.5,"y":1.5,"pressure":2.5,"azimuth":3.5,)"
     R"("altitude":4.5,"rollAngle":5.5,"modifierFlags":8}}})"},
    {PavoKeyEvent{"a", false, 4, true, 8},
     R"({"key":{"_0":{"text":"a","isSpecial":false,"keyCode":4,"isKeyDown":true,)"
     R"("modifierFlags":8}}})"},
    {PavoCursorEvent{0.5, 1.5, true, 3},
     R"({"cursor":{"_0":{"x":0.5,"y":1.5,"isVisible":true,"shape":3}}})"},
    {PavoStatsEvent{60, 1.5, "VPN", 12, true, 3},
     R"({"stats":{"_0":{"fps":60,"mbps":1.5,"transport":"VPN","rttMs":12,"isCongested":true,)"
     R"("droppedFrames":3}}})"},
    {PavoAuthReject{"r"}, R"({"authReject":{"_0":{"reason":"r"}}})"},
    {PavoAuthPrompt{"h", "r"}, R"({"authPrompt":{"_0":{"hostName":"h","reason":"r"}}})"},
    {PavoDisconnect{"r"}, R"({"disconnect":{"_0":"r"}})"},
    {PavoKeyframeRequest{"r"}, R"({"requestKeyframe":{"_0":{"reason":"r"}}})"},
    {PavoScreenPositionChange{PavoScreenPosition::bottom},
     R"({"changeDisplayPosition":{"_0":{"position":"bottom"}}})"},
    {PavoCredentialRotate{"h", 3, "i", "s", WallTime(Seconds(1700000000.25)), WallTime()},
     R"({"rotateCredential":{"_0":{"installationId":"h","epoch":3,"identity":"i","secret":"s",)"
     R"("issuedAt":1700000000.25,"expiresAt":0.0}}})"},
    {PavoCredentialRotateAck{3, "i"}, R"({"rotateAck":{"_0":{"epoch":3,"identity":"i"}}})"},
};

std::optional<PavoControlMessage> decode(std::string_view text) {
    return decodeJSON(asBytes(text));
}

TEST(ControlMessage, EveryCaseHasItsLiteralForm) {
    std::set<std::size_t> cases;
    for (const auto& [message, text] : examples) {
        // value() throws when encoding fails, so a message without a text cannot pass unnoticed.
        EXPECT_EQ(asText(encodeJSON(message).value()), text);
        EXPECT_EQ(decode(text), message) << text;
        cases.insert(message.index());
    }
    // The set holds the distinct alternatives that were seen. Adding an alternative to the variant
    // without an example here makes the sizes differ and fails the test.
    EXPECT_EQ(cases.size(), std::variant_size_v<PavoControlMessage>);
    // JSON has no number for NaN, so encoding gives no result instead of an invalid text.
    EXPECT_FALSE(encodeJSON(PavoStatsEvent{.mbps = NAN}));
}

TEST(ControlMessage, IgnoresMembersThatItDoesNotKnow) {
    EXPECT_EQ(decode(R"({"streamReady":{"extra":1}})"), PavoControlMessage(PavoStreamReady{}));
    // Unknown members are skipped at all three levels: beside the case, beside "_0" and inside the
    // content. Members that are missing, such as the host and the port, equal those of a message
    // built with the transport type alone.
    EXPECT_EQ(decode(R"({"new":1,"changeTransport":{"_1":2,"_0":{"transportType":"USB","x":3}}})"),
              PavoControlMessage(PavoTransportChange{"USB"}));
}

TEST(ControlMessage, NeedsExactlyOneKnownCase) {
    // Only known cases are counted. "StreamReady" is not one because case matters, so the first
    // two texts have none and the third has two; all give the same failure.
    for (const char* text :
         {"{}", R"({"StreamReady":{}})", R"({"streamReady":{},"disconnect":{"_0":""}})"}) {
        std::string failure;
        EXPECT_FALSE(decodeJSON(asBytes(text), &failure)) << text;
        EXPECT_EQ(failure, "Invalid number of keys found, expected one.");
    }
}

TEST(ControlMessage, IsNotReadWhenAnyPartIsMalformed) {
    // Values are not converted: 1 is no boolean, "Mirror" is not "mirror", and null does not stand
    // for content. A hello with only its id lacks required members, 70000 does not fit a port, and
    // 0xFF is not valid UTF-8. The last text is not a raw literal because the byte needs its
    // escape.
    for (const char* text :
         {"", R"(["streamReady"])", R"({"streamReady":null})", R"({"changeAudio":{}})",
          R"({"disconnect":{"_0":null}})", R"({"changeAudio":{"_0":{"enabled":1}}})",
          R"({"changeDisplayMode":{"_0":{"mode":"Mirror"}}})",
          R"({"hello":{"_0":{"deviceId":"id"}}})",
          R"({"changeTransport":{"_0":{"transportType":"USB","targetPort":70000}}})",
          "{\"disconnect\":{\"_0\":\"\xFF\"}}"}) {
        EXPECT_FALSE(decode(text)) << text;
    }
}

TEST(ControlMessage, IsRefusedWhenNestedFarDeeperThanAnyMessage) {
    const std::size_t size = PavoPacketLimits::maxPayloadBytesFor(PavoPacketType::control);
    // The brackets take up the size limit less 40 bytes. The longer wrapper below adds 22, so both
    // wrapped texts stay within the limit and must be refused for their depth and not for their
    // length.
    const std::string deep = std::string(size / 2 - 20, '[') + std::string(size / 2 - 20, ']');
    EXPECT_FALSE(decode(std::string(size, '[')));
    EXPECT_FALSE(decode(R"({"hello":{"_0":)" + deep + "}}"));
    // The depth counts even in a member that would be ignored, because the parser has to pass
    // through it.
    EXPECT_FALSE(decode(R"({"streamReady":{"x":)" + deep + "}}"));
    // Modest nesting in an unknown member is still accepted, so the depth limit does not get in
    // the way of later additions.
    EXPECT_TRUE(decode(R"({"streamReady":{"x":[[{"y":[[[]]]}]]}})"));
}

TEST(Hello, SupportsRotationOnlyWithTheExactCapability) {
    const auto supports = [](std::optional<std::vector<std::string>> words) {
        return PavoHello{.capabilities = std::move(words)}.supportsCredentialRotation();
    };
    // The word may stand anywhere in the list, but it must match exactly, including its case. A
    // hello without a list counts as not supporting rotation.
    EXPECT_TRUE(supports({{"other", "credential-rotation-v1", "more"}}));
    EXPECT_FALSE(supports({{"Credential-Rotation-V1"}}));
    EXPECT_FALSE(supports(std::nullopt));
}

}  // namespace
}  // namespace pavo::test
