// The column: each widget centred at its natural size, with its own space above and below.
#include "ui/column_layout.h"

#include <QLayoutItem>
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <utility>

namespace quillmere::ui {

ColumnLayout::ColumnLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
}

ColumnLayout::~ColumnLayout() = default;

void ColumnLayout::add_widget(QWidget* widget, int space_above, int space_below) {
    addChildWidget(widget);
    entries_.push_back({std::make_unique<QWidgetItem>(widget), space_above, space_below});
    invalidate();
}

void ColumnLayout::addItem(QLayoutItem* item) {
    entries_.push_back({std::unique_ptr<QLayoutItem>(item), 0, 0});
    invalidate();
}

int ColumnLayout::count() const {
    return static_cast<int>(entries_.size());
}

QLayoutItem* ColumnLayout::itemAt(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return entries_[static_cast<std::size_t>(index)].item.get();
}

QLayoutItem* ColumnLayout::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    const auto position = entries_.begin() + index;
    QLayoutItem* item = position->item.release();
    entries_.erase(position);
    invalidate();
    return item;
}

Qt::Orientations ColumnLayout::expandingDirections() const {
    return {};
}

namespace {

// A widget's own size hint, the size the toolkit gives it for its text.
QSize natural_size(const QLayoutItem& item) {
    const QWidget* widget = item.widget();
    return widget != nullptr ? widget->sizeHint() : item.sizeHint();
}

}  // namespace

QSize ColumnLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const Entry& entry : entries_) {
        const QSize hint = natural_size(*entry.item);
        width = std::max(width, hint.width());
        height += entry.space_above + hint.height() + entry.space_below;
    }
    return {width, height};
}

QSize ColumnLayout::minimumSize() const {
    return {0, 0};
}

void ColumnLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    int top = rect.top();
    for (const Entry& entry : entries_) {
        const QSize size = natural_size(*entry.item);
        top += entry.space_above;
        const QRect place(QPoint(rect.left() + (rect.width() - size.width()) / 2, top), size);
        // QWidgetItem::setGeometry would cut a widget that is wider than the window off at
        // the window's left edge; placed directly, it stays whole and centred and the window
        // clips it on both sides.
        if (QWidget* widget = entry.item->widget()) {
            widget->setGeometry(place);
        } else {
            entry.item->setGeometry(place);
        }
        top += size.height() + entry.space_below;
    }
}

}  // namespace quillmere::ui
