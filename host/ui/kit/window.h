#pragma once

#include <QWidget>

#include "host/ui/kit/view.h"

namespace pavo::ui {

/// A window of views, exactly as large as they are. It is up to date when it appears, starts with
/// no control focused, and draws a ring around the one that the keyboard reaches.
class Window : public QWidget {
public:
    void setVisible(bool isVisible) override;

protected:
    Window(const QString& title, Qt::WindowFlags flags);

    /// Once, from the constructor.
    void setContent(View content);
};

}  // namespace pavo::ui
