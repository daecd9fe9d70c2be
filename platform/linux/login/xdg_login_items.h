#pragma once

#include <filesystem>
#include <string_view>

#include "platform/login_items.h"

namespace pavo {

/// The login item is an XDG autostart entry, and an agent is an enabled systemd user unit. Both are
/// plain files in the user's configuration folder, which the next login reads.
class XdgLoginItems final : public LoginItems {
public:
    /// For the running program and the user's own configuration.
    XdgLoginItems();
    XdgLoginItems(std::filesystem::path program, std::filesystem::path configFolder);

    std::string programPath() const override { return program_; }
    bool isProgramInstalled() const override;

    bool isItemEnabled() const override;
    void registerItem() override;
    void unregisterItem() override;

    std::string agentPath(const std::string& label) const override;
    bool isAgentEnabled(const std::string& label) const override;
    void installAgent(const LaunchAgent& agent) override;
    bool removeAgent(const std::string& label) override;

private:
    std::filesystem::path itemPath() const;
    std::filesystem::path enablingLink(const std::string& label) const;
    std::filesystem::path sessionLink(const std::string& label) const;
    std::filesystem::path wantsLink(const std::string& label, std::string_view target) const;

    const std::filesystem::path program_;
    const std::filesystem::path configFolder_;
};

}  // namespace pavo
