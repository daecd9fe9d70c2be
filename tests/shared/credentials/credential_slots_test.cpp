/*
 * Checks the rules by which a host rotates its keys and a tablet takes them over: when a key
 * counts as usable, which rotation messages are accepted, and how keys move between the current,
 * previous and pending slots. Time is passed in as a fixed value, so expiry is tested to the
 * second without waiting. Refused operations are followed by a comparison with a copy taken
 * earlier, because they must leave the slots untouched.
 */
#include "shared/credentials/credential_slots.h"

#include <cmath>

#include <gmock/gmock.h>

#include "shared/connection/base64.h"

namespace pavo::test {
namespace {

using testing::ElementsAre;

constexpr WallTime now{1'800'000'000s};
// The zero time stands for no expiry, which is why a key with this expiresAt is usable below.
constexpr WallTime never{};

PavoRotatingCredential key(std::int64_t epoch, std::optional<Seconds> lifetime = std::nullopt) {
    return PavoRotatingCredential::generate("host", epoch, now, lifetime);
}

TEST(RotatingCredential, IsUsableFromADayBeforeItsIssueUntilItExpires) {
    // Comparisons with NaN are false, so a check that only looks for "too early" or "too late"
    // would let such a date pass.
    const WallTime nan{Seconds(NAN)};
    const struct {
        WallTime issuedAt, expiresAt;
        bool isUsable;
    } cases[] = {
        {now, now + 1s, true},          {now, now, false},   {now + 24h, never, true},
        {now + 24h + 1s, never, false}, {nan, never, false}, {now, nan, false},
    };
    for (const auto& c : cases) {
        const PavoRotatingCredential credential{.issuedAt = c.issuedAt, .expiresAt = c.expiresAt};
        // The pointer difference is the index of the row, printed when it fails.
        EXPECT_EQ(credential.isUsable(now), c.isUsable) << &c - cases;
    }
}

TEST(RotatingCredential, ATabletTakesOnlyASoundKeyFromAHostThatItKnows) {
    const auto issued = key(1);
    EXPECT_THAT(issued.credential.identity, testing::MatchesRegex(R"(host\.[0-9a-f]{16})"));
    const auto sound = makeCredentialRotate("host", issued);
    EXPECT_EQ(validatedCredential(sound, {"other", "host"}), issued);
    EXPECT_EQ(validatedCredential(sound, {"other"}), std::nullopt);

    // Each entry spoils one field of a sound message. "hostile.1" starts with the known host's
    // letters but lacks the dot after them, and "host." has nothing behind the dot.
    void (*const flaws[])(PavoCredentialRotate&) = {
        [](auto& message) { message.identity = "host."; },
        [](auto& message) { message.identity = "hostile.1"; },
        [](auto& message) { message.identity = "post.1"; },
        [](auto& message) { message.identity.resize(257, 'a'); },
        [](auto& message) { message.secret = encodeBase64(Bytes(31)); },
        [](auto& message) { message.epoch = 0; },
        [](auto& message) { message.expiresAt = now + 1h; },
    };
    for (const auto& flaw : flaws) {
        auto message = sound;
        flaw(message);
        EXPECT_EQ(validatedCredential(message, {"host"}), std::nullopt) << &flaw - flaws;
    }
}

TEST(CredentialSlots, AnExpiredPendingKeyIsNotPromotedButSucceeded) {
    // A lifetime of 0s makes the pending key expire at now, and a key is already unusable at that
    // very moment. Epoch and identity match below, so expiry alone explains the refusals.
    PavoCredentialSlots slots{.current = key(5), .pending = key(7, 0s)};
    const auto before = slots;
    const auto identity = slots.pending->credential.identity;
    EXPECT_FALSE(slots.acknowledge(7, identity, now));
    EXPECT_FALSE(slots.markAuthenticated(identity, now));
    // A host of 240 characters plus a dot and 16 hex digits would make an identity of 257
    // characters.
    EXPECT_THROW(slots.issue(std::string(240, 'a'), now), PavoTLSError);
    EXPECT_EQ(slots, before);

    // The next epoch counts on from the expired pending key, 7 + 1, and not from the current 5.
    EXPECT_EQ(slots.issue("host", now).epoch, 8);
}

TEST(CredentialSlots, GraceNeverProlongsAKey) {
    PavoCredentialSlots slots{.current = key(1, 2h), .pending = key(2)};
    slots.promotePending(now);
    // The old key had two hours left, less than the 24 hours of grace granted on install, so its
    // own expiry stands.
    EXPECT_EQ(slots.previous.value().expiresAt, now + 2h);
}

TEST(CredentialSlots, ATabletInstallsALaterKeyAndKeepsTheOneThatItIsUsing) {
    const PavoCredentialSlots before{.current = key(2), .previous = key(1, 48h), .pending = key(9)};
    const auto next = key(3);
    const auto retired = [](auto credential) {
        credential.expiresAt = now + 24h;
        return credential;
    };
    // The key that the connection uses is the one kept: the current by default, the previous if
    // named, none if the identity is unknown. Keeping the previous cuts its 48 hours to 24.
    const std::pair<std::optional<std::string>, std::optional<PavoRotatingCredential>> cases[] = {
        {std::nullopt, retired(before.current)},
        {before.current.credential.identity, retired(before.current)},
        {before.previous->credential.identity, retired(*before.previous)},
        {"unknown", std::nullopt},
    };
    for (const auto& [keepIdentity, kept] : cases) {
        auto slots = before;
        // An equal epoch is not later, so nothing changes. Epoch 3 is then taken although the
        // pending key has 9, and that pending key is dropped.
        EXPECT_FALSE(slots.install(key(2), keepIdentity, now));
        EXPECT_EQ(slots, before);
        EXPECT_TRUE(slots.install(next, keepIdentity, now));
        EXPECT_EQ(slots, (PavoCredentialSlots{.current = next, .previous = kept}));
    }
    EXPECT_THAT(before.presentableCredentials(now),
                ElementsAre(before.current.credential, before.previous->credential));
}

}  // namespace
}  // namespace pavo::test
