/*
 * Runs keyring visits on a queue and lets callers wait for them no longer than a deadline. Public
 * calls wrap their work in an errand, which `run` posts to the queue. There `attempt` makes the
 * visit and turns a `Failure` into plain data, which `run` throws again on the caller's thread.
 * `outcome_` links the two sides: it is empty while a visit is under way, which also tells later
 * callers not to queue behind a stuck one.
 */
#include "platform/linux/secrets/secret_service_store.h"

#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/linux/secrets/keyring_visit.h"
#include "platform/serial_queue.h"

namespace pavo {
namespace {

/// Makes its visits on a thread of its own, so that a caller can stop waiting for one.
class SecretServiceStore final : public SecretStore {
public:
    explicit SecretServiceStore(Duration patience) : patience_(patience) {}
    // Interrupts the blocking calls of a visit still under way. This runs before any member is
    // destroyed, `queue_` included.
    ~SecretServiceStore() override { g_cancellable_cancel(client_.cancellable.get()); }

    std::optional<std::string> lookup(const std::string& service,
                                      const std::string& account) override {
        return run([=](KeyringVisit& visit) { return visit.lookup(service, account); });
    }

    void store(const std::string& service, const std::string& account,
               const std::string& value) override {
        run([=](KeyringVisit& visit) {
            visit.store(service, account, value);
            return std::nullopt;
        });
    }

    void remove(const std::string& service, const std::optional<std::string>& account) override {
        run([=](KeyringVisit& visit) {
            visit.remove(service, account);
            return std::nullopt;
        });
    }

private:
    /// Owns what it refers to, since it may outlast its caller's wait.
    using Errand = std::function<std::optional<std::string>(KeyringVisit&)>;

    /// Holds no exception, whose copies would share their text between the threads.
    struct Outcome {
        // Also empty after a store, a removal, or a lookup that found nothing.
        std::optional<std::string> value;
        std::optional<Failure::Status> failure;
        std::string detail;
    };

    std::optional<std::string> run(Errand errand) {
        // Lets in one caller at a time, so an empty `outcome_` below can just mean that an earlier
        // caller gave up on a visit that still runs.
        const std::scoped_lock turn(callers_);
        std::unique_lock lock(mutex_);
        if (!outcome_) throw Failure(Failure::Status::unresponsive);

        outcome_.reset();
        const Instant deadline = queue_.now() + patience_;
        queue_.post([this, deadline, errand = std::move(errand)] {
            // Done without `mutex_`, so that the waiting caller can wake at its deadline.
            auto outcome = attempt(errand, deadline);
            const std::scoped_lock lock(mutex_);
            outcome_ = std::move(outcome);
            finished_.notify_one();
        });
        // With a patience of 3 s and a visit that takes 5 s, this caller fails at 3 s, another at
        // 4 s fails at once, and one at 6 s gets its turn. The task can't report before the wait
        // releases `mutex_`, so its signal isn't missed.
        if (!finished_.wait_until(lock, deadline, [&] { return outcome_.has_value(); })) {
            throw Failure(Failure::Status::unresponsive);
        }
        if (outcome_->failure) throw Failure(*outcome_->failure, outcome_->detail);
        // Moves the value out but leaves `outcome_` itself filled, which marks the visit as
        // finished for the next caller.
        return std::move(outcome_->value);
    }

    Outcome attempt(const Errand& errand, Instant deadline) {
        try {
            KeyringVisit visit(client_, deadline);
            return {.value = errand(visit)};
        } catch (const Failure& failure) {
            return {.failure = failure.status, .detail = failure.detail};
        }
    }

    const Duration patience_;
    KeyringVisit::Client client_;

    std::mutex callers_;
    std::mutex mutex_;
    std::condition_variable finished_;
    /// Of the last visit. Nothing while one is under way.
    std::optional<Outcome> outcome_ = Outcome{};

    // Declared last and so destroyed first, ahead of the client, the mutex and the outcome that
    // its tasks use.
    SerialQueue queue_{"app.pavoline.keyring"};
};

}  // namespace

std::unique_ptr<SecretStore> makeSecretServiceStore(Duration patience) {
    return std::make_unique<SecretServiceStore>(patience);
}

}  // namespace pavo
