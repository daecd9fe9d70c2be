#pragma once

#include <memory>
#include <span>
#include <vector>

#include <openssl/types.h>

#include "platform/guarded.h"
#include "platform/network.h"

namespace pavo {

/// The keys that a listener accepts at this moment.
using AcceptedKeys = Guarded<std::vector<PreSharedKey>>;

/// TLS 1.2 with TLS_PSK_WITH_AES_128_GCM_SHA256 and nothing else: no certificates, no hint, and no
/// resumption or renegotiation, so every link proves a key that is accepted now.
class TlsSettings {
public:
    TlsSettings();

private:
    friend class TlsSession;
    std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)> context_;
};

/// How far one call of a session got.
struct TlsStep {
    enum Outcome { done, awaitsInput, awaitsRoom, peerFinished, failed };

    Outcome outcome = done;
    std::size_t byteCount = 0;
    LinkError error;

    bool isBlocked() const { return outcome == awaitsInput || outcome == awaitsRoom; }
};

/// One end of TLS on a non-blocking socket. A call that was blocked must be repeated as it was.
class TlsSession {
public:
    /// The client's end.
    TlsSession(const TlsSettings& settings, PreSharedKey key);

    /// The server's end.
    TlsSession(const TlsSettings& settings, std::shared_ptr<const AcceptedKeys> acceptedKeys);

    TlsSession(const TlsSession&) = delete;

    /// The socket stays the caller's.
    void attach(int socket);

    /// A peer that hangs up instead of finishing the handshake has failed it.
    TlsStep handshake();

    /// Each moves one record at most.
    TlsStep read(std::span<std::uint8_t> buffer);
    TlsStep write(ByteView bytes);

    /// Tells the peer that nothing follows, without waiting for its answer.
    TlsStep finish();

    /// A server knows it once the handshake has passed.
    const PreSharedKey& key() const { return key_; }

private:
    explicit TlsSession(const TlsSettings& settings);

    static unsigned offerKey(SSL* ssl, const char* hint, char* identity, unsigned identityRoom,
                             unsigned char* secret, unsigned secretRoom);
    static unsigned lookUpKey(SSL* ssl, const char* identity, unsigned char* secret,
                              unsigned secretRoom);
    TlsStep stepOf(int result, std::size_t byteCount = 0) const;

    std::unique_ptr<SSL, void (*)(SSL*)> ssl_;
    std::shared_ptr<const AcceptedKeys> acceptedKeys_;
    PreSharedKey key_;
    bool hasOfferedKey_ = false;
};

}  // namespace pavo
