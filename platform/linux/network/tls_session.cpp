/*
 * Runs TLS over a non-blocking socket and reports the outcome of its OpenSSL calls as a `TlsStep`,
 * which tells the caller whether to go on, wait or give up. A session made with one key is the
 * client, and one made with accepted keys is the server. `attach` must come before `handshake`,
 * and that before reads and writes. During the handshake OpenSSL calls back for the key, and the
 * callback finds its session through the pointer stored in the `SSL`.
 */
#include "platform/linux/network/tls_session.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <system_error>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace pavo {
namespace {

/// The level is stated, so that a system-wide policy cannot take away the one suite we have.
constexpr const char* cipherSuite = "PSK-AES128-GCM-SHA256:@SECLEVEL=2";

TlsStep failure(LinkError::Kind kind, std::string description) {
    return {.outcome = TlsStep::failed, .error = {kind, std::move(description)}};
}

/// Leaves the thread's queue of errors empty, as OpenSSL needs it for the next call.
std::string takeErrorReason() {
    // The text is static, so it outlives the clearing of the queue.
    const char* reason = ERR_reason_error_string(ERR_peek_error());
    ERR_clear_error();
    return reason != nullptr ? reason : "unknown reason";
}

TlsSession& sessionOf(SSL* ssl) {
    return *static_cast<TlsSession*>(SSL_get_app_data(ssl));
}

/// Gives the secret's length, where zero refuses the handshake.
unsigned copySecret(const PreSharedKey& key, unsigned char* secret, unsigned room) {
    if (key.secret.size() > room) return 0;
    std::ranges::copy(key.secret, secret);
    return static_cast<unsigned>(key.secret.size());
}

}  // namespace

// Both version limits are TLS 1.2, as TLS 1.3 takes its suites from another setting than this
// cipher list.
TlsSettings::TlsSettings() : context_(SSL_CTX_new(TLS_method()), SSL_CTX_free) {
    SSL_CTX* const context = context_.get();
    if (context == nullptr || SSL_CTX_set_cipher_list(context, cipherSuite) != 1 ||
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION) != 1) {
        throw std::runtime_error("TLS with pre-shared keys is not available: " + takeErrorReason());
    }
    // Together with `SSL_OP_NO_TICKET` below, this rules out resumed sessions, so each handshake
    // asks for a key.
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
    // A write may return after one record: 40,000 bytes go as 16,384, 16,384 and 7,232. This lets
    // `TlsChannel` end its turn in between.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE);
    // Packets carry their lengths, so a stream that is cut short cannot pass for anything else.
    SSL_CTX_set_options(context,
                        SSL_OP_NO_TICKET | SSL_OP_NO_RENEGOTIATION | SSL_OP_IGNORE_UNEXPECTED_EOF);
}

TlsSession::TlsSession(const TlsSettings& settings)
    : ssl_(SSL_new(settings.context_.get()), SSL_free) {
    if (!ssl_) throw std::bad_alloc();
    // The callbacks get only the `SSL`, so the session must not move after this.
    SSL_set_app_data(ssl_.get(), this);
}

TlsSession::TlsSession(const TlsSettings& settings, PreSharedKey key) : TlsSession(settings) {
    key_ = std::move(key);
    SSL_set_psk_client_callback(ssl_.get(), offerKey);
    SSL_set_connect_state(ssl_.get());
}

TlsSession::TlsSession(const TlsSettings& settings,
                       std::shared_ptr<const AcceptedKeys> acceptedKeys)
    : TlsSession(settings) {
    acceptedKeys_ = std::move(acceptedKeys);
    SSL_set_psk_server_callback(ssl_.get(), lookUpKey);
    SSL_set_accept_state(ssl_.get());
}

// The socket still belongs to the caller, who must close it.
void TlsSession::attach(int socket) {
    if (SSL_set_fd(ssl_.get(), socket) != 1) throw std::bad_alloc();
}

unsigned TlsSession::offerKey(SSL* ssl, const char* /*hint*/, char* identity, unsigned identityRoom,
                              unsigned char* secret, unsigned secretRoom) {
    TlsSession& session = sessionOf(ssl);
    // The room does not count the terminating zero.
    if (session.key_.identity.size() > identityRoom) return 0;
    *std::ranges::copy(session.key_.identity, identity).out = '\0';
    session.hasOfferedKey_ = true;
    return copySecret(session.key_, secret, secretRoom);
}

unsigned TlsSession::lookUpKey(SSL* ssl, const char* identity, unsigned char* secret,
                               unsigned secretRoom) {
    TlsSession& session = sessionOf(ssl);
    // Held until the secret is copied, as `key` points into the list.
    const auto keys = session.acceptedKeys_->lock();
    const auto key = std::ranges::find(*keys, identity, &PreSharedKey::identity);
    if (key == keys->end()) return 0;
    // So far the peer has only named this key; that it holds the secret is proved when the
    // handshake is done.
    session.key_ = *key;
    return copySecret(*key, secret, secretRoom);
}

TlsStep TlsSession::handshake() {
    const int result = SSL_do_handshake(ssl_.get());
    // Looked at before `stepOf`, which empties the error queue that `SSL_get_error` consults.
    const bool isReset = SSL_get_error(ssl_.get(), result) == SSL_ERROR_SYSCALL &&
                         (errno == ECONNRESET || errno == EPIPE);
    const TlsStep step = stepOf(result);
    if (step.outcome != TlsStep::peerFinished && !isReset) return step;
    // Not every peer refuses a key with an alert, and a reset can overtake one that does.
    return hasOfferedKey_ ? failure(LinkError::Kind::tls, "The other device refused the key")
                          : failure(LinkError::Kind::other, "The other device hung up");
}

TlsStep TlsSession::read(std::span<std::uint8_t> buffer) {
    std::size_t count = 0;
    const int result = SSL_read_ex(ssl_.get(), buffer.data(), buffer.size(), &count);
    return stepOf(result, count);
}

// After a blocked write, the same bytes must be given again from the same place, or OpenSSL
// reports a bad retry.
TlsStep TlsSession::write(ByteView bytes) {
    std::size_t count = 0;
    const int result = SSL_write_ex(ssl_.get(), bytes.data(), bytes.size(), &count);
    return stepOf(result, count);
}

TlsStep TlsSession::finish() {
    const int result = SSL_shutdown(ssl_.get());
    // Zero means that our closing alert is out but the peer's has not come. That is enough, as
    // `TlsChannel` waits for the peer's end itself.
    return result >= 0 ? TlsStep{} : stepOf(result);
}

TlsStep TlsSession::stepOf(int result, std::size_t byteCount) const {
    // Saved first, since the calls below may change it.
    const int systemError = errno;
    switch (SSL_get_error(ssl_.get(), result)) {
        case SSL_ERROR_NONE: return {TlsStep::done, byteCount};
        case SSL_ERROR_WANT_READ: return {TlsStep::awaitsInput};
        case SSL_ERROR_WANT_WRITE: return {TlsStep::awaitsRoom};
        case SSL_ERROR_ZERO_RETURN: return {TlsStep::peerFinished};
        case SSL_ERROR_SYSCALL: break;
        default: return failure(LinkError::Kind::tls, "TLS error: " + takeErrorReason());
    }
    // An error left in the queue would make the next `SSL_get_error` on this thread misread its
    // result.
    ERR_clear_error();
    return failure(LinkError::Kind::other, std::system_category().message(systemError));
}

}  // namespace pavo
