#pragma once

#include <functional>

#include <QObject>
#include <QWidget>

namespace pavo::ui {

/// Puts the tray icon into what screen readers see of the application, from which Qt leaves it
/// out, and has it described whenever it appears, a late tray's included. It also tells when the
/// icon appears or moves, as it does when a tray starts again.
class TrayIconAccessibility final : public QObject {
public:
    /// Sets the icon's accessible name and description.
    using Describe = std::function<void(QWidget& icon)>;

    TrayIconAccessibility(Describe describe, std::function<void()> placed);
    ~TrayIconAccessibility() override;

    /// Again, for the icons that are there.
    void describeAll() const;

private:
    bool eventFilter(QObject* object, QEvent* event) override;

    const Describe describe_;
    const std::function<void()> placed_;
};

}  // namespace pavo::ui
