#pragma once

#include <algorithm>
#include <vector>

#include "host/ui/kit/view.h"

namespace pavo::ui {

/// Top to bottom. Children take the whole width or, when theirs is fixed, stand at the left.
View column(int spacing, const std::vector<View>& children);
View column(int spacing, std::same_as<View> auto... children) {
    return column(spacing, std::vector<View>{children...});
}

/// Left to right, each child centred in the height.
View row(int spacing, const std::vector<View>& children);
View row(int spacing, std::same_as<View> auto... children) {
    return row(spacing, std::vector<View>{children...});
}

/// Takes up what is left of a row.
View spacer();

View divider();
View verticalDivider(int height);

/// Like `when`, but unfolds and folds `content` in a short movement.
View unfolding(const Condition& isOpen, View content);

/// Makes `rows` the children of the column `list`, in this order, and discards the others.
void arrangeRows(View list, const std::vector<View>& rows);

/// A column with a row for each item. A row stays, with the focus, for as long as its item does.
template <class Item, class MakeRow>
View forEach(int spacing, const std::vector<Item>* items, MakeRow makeRow) {
    const View list = column(spacing);
    return list.bind([=, shown = std::vector<Item>(), rows = std::vector<View>()]() mutable {
        if (shown == *items) return;
        std::vector<View> next;
        for (const Item& item : *items) {
            const auto place = std::ranges::find(shown, item) - shown.begin();
            if (place == std::ssize(shown)) {
                next.push_back(makeRow(item));
            } else {
                next.push_back(rows[place]);
                shown.erase(shown.begin() + place);
                rows.erase(rows.begin() + place);
            }
        }
        shown = *items;
        rows = std::move(next);
        arrangeRows(list, rows);
    });
}

}  // namespace pavo::ui
