/*
 * Checks the path from a credential's text to the key that TLS uses: generating a secret, decoding
 * its Base64 strictly and turning a list of credentials into parameters. Base64 must have one
 * spelling per byte string, and one bad credential spoils the whole list.
 */
#include <gtest/gtest.h>

#include "shared/connection/base64.h"
#include "shared/connection/tls_parameters.h"
#include "tests/support/hex.h"

namespace pavo::test {
namespace {

// The Base64 text of the 32-byte key that HoldTheDecodedKeysInOrder spells out: 44 characters, the
// last one padding. The refused credentials below are made by damaging it.
const std::string secret = "AAGVDfISXcaGGElJFW3PLiMUAqNGVEKBOLypCam5//4=";

TEST(TlsCredential, IsGeneratedWithAFreshKeyForAUsableIdentity) {
    const auto credential = PavoTLSCredential::generate(std::string(256, 'a'));
    EXPECT_EQ(credential.secret.size(), 44);
    EXPECT_EQ(credential.key().value().size(), 32);
    EXPECT_NE(credential.secret, PavoTLSCredential::generate("a").secret);
    EXPECT_THROW(PavoTLSCredential::generate(""), PavoTLSError);
    // 256 characters but 257 bytes, as é takes two; the limit of 256 is on bytes.
    EXPECT_THROW(PavoTLSCredential::generate(std::string(255, 'a') + "é"), PavoTLSError);
}

TEST(Base64, DecodesEachByteStringFromOneTextOnly) {
    // "QJK=" carries the same two bytes as "QJI=" and differs only in bits that padding leaves
    // unused. Those bits must be zero, or one key could be written in several ways.
    const std::pair<std::string_view, std::optional<Bytes>> cases[] = {
        {"QJI=", fromHex("4092")}, {"QQ==", fromHex("41")}, {"", Bytes{}},
        {"QJK=", std::nullopt},    {"QR==", std::nullopt},  {"Q===", std::nullopt},
        {"QJ=I", std::nullopt},    {"QJI", std::nullopt},   {"QJI =", std::nullopt},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(decodeBase64(text), bytes) << text;
    // Sizes 0 to 5 go through each remainder modulo 3 twice, and so through each length of
    // padding.
    for (std::size_t size = 0; size < 6; ++size) {
        const Bytes some(size, 0xA5);
        EXPECT_EQ(decodeBase64(encodeBase64(some)), some);
    }
}

TEST(TlsParameters, HoldTheDecodedKeysInOrder) {
    const Bytes key = fromHex("000102030405060708090A0B0C0D0E0F 101112131415161718191A1B1C FBFFFE");
    EXPECT_EQ(encodeBase64(key), secret);
    // Both credentials share one secret, so only the identities show that the order is kept.
    EXPECT_EQ(PavoTLS::makeParameters({{"b", secret}, {"a", secret}}),
              (std::vector<PreSharedKey>{{"b", key}, {"a", key}}));
}

TEST(TlsParameters, AreRefusedWholeForOneBadCredential) {
    EXPECT_THROW(PavoTLS::makeParameters({}), PavoTLSError);
    // The keys of 31 and 33 bytes sit on both sides of the required 32. The explicit length 6
    // keeps the zero byte inside the identity; without it the string would end after "good".
    const PavoTLSCredential bad[] = {
        PavoTLSCredential::generate("good"),  {"", secret},
        {std::string("good\0x", 6), secret},  {"short", encodeBase64(Bytes(31))},
        {"long", encodeBase64(Bytes(33))},    {"unpadded", secret.substr(0, 43)},
        {"broken line", "\r\n\r\n" + secret}, {"other alphabet", "-" + secret.substr(1)},
    };
    for (const auto& credential : bad) {
        // The bad credential stands behind a valid one, which must not get through alone.
        EXPECT_THROW(PavoTLS::makeParameters({{"good", secret}, credential}), PavoTLSError)
            << credential.identity;
    }
}

}  // namespace
}  // namespace pavo::test
