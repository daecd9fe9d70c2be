#pragma once

#include <list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/bonjour.h"

namespace pavo::test {

/// A local network on which the test decides what is found. For the main thread only.
class FakeBonjour final : public Bonjour {
public:
    /// Replaces all results, also for those who start to browse later.
    void announce(std::vector<BonjourResult> results) {
        results_ = std::move(results);
        for (const auto& browser : browsers_) browser(results_);
    }

    std::size_t browserCount() const { return browsers_.size(); }

    /// The newest of the advertisements that are alive.
    std::optional<BonjourService> advertised() const {
        if (advertised_.empty()) return std::nullopt;
        return advertised_.back();
    }

    Handle browse(std::string, ResultsHandler onResults) override {
        if (!results_.empty()) onResults(results_);
        const auto entry = browsers_.insert(browsers_.end(), std::move(onResults));
        return Handle([this, entry] { browsers_.erase(entry); });
    }

    std::unique_ptr<Advertisement> advertise(BonjourService service) override {
        const auto entry = advertised_.insert(advertised_.end(), std::move(service));
        return std::make_unique<Entry>(*entry, Handle([this, entry] { advertised_.erase(entry); }));
    }

private:
    struct Entry final : Advertisement {
        Entry(BonjourService& service, Handle removal)
            : service(service), removal(std::move(removal)) {}
        void updateTxt(TxtRecord txtRecord) override { service.txtRecord = std::move(txtRecord); }

        BonjourService& service;
        Handle removal;
    };

    std::vector<BonjourResult> results_;
    std::list<ResultsHandler> browsers_;
    std::list<BonjourService> advertised_;
};

}  // namespace pavo::test
