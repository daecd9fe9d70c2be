#pragma once

#include <vector>

#include <QAccessibleInterface>

#include "host/ui/kit/view.h"

namespace pavo::ui {

/// One entry of a picker. The picker shows what `isSelected` says, which may be none of them: a
/// choice that `select` doesn't bring about leaves it as it was.
struct Choice {
    Text title;
    Condition isSelected;
    Action select;
};

template <class Value>
using Options = std::vector<std::pair<Value, Text>>;

/// The choices between values, of which `current` is the selected one.
template <class Value, class Select>
std::vector<Choice> choices(const Options<Value>& options,
                            const std::type_identity_t<Live<Value>>& current, Select select) {
    std::vector<Choice> result;
    for (const auto& option : options) {
        const Value value = option.first;
        result.push_back(
            {option.second, [=] { return current() == value; }, [=] { select(value); }});
    }
    return result;
}

// `name` is for screen readers.
View segmentedPicker(const std::string& name, const std::vector<Choice>& choices);
View menuPicker(const std::string& name, const std::vector<Choice>& choices);

/// How screen readers see the pickers: a factory for `QAccessible::installFactory`.
QAccessibleInterface* accessiblePicker(const QString& key, QObject* object);

}  // namespace pavo::ui
