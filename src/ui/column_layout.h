// ColumnLayout: a single column of widgets, each at its own size hint, centred horizontally,
// stacked from the top with fixed spaces between them.
#pragma once

#include <QLayout>
#include <QRect>
#include <QSize>
#include <memory>
#include <vector>

class QLayoutItem;
class QWidget;

namespace quillmere::ui {

// Unlike QVBoxLayout, nothing is ever stretched or squeezed: a widget wider than the window
// keeps its width and is clipped at the window's edges. The layout asks for no minimum size,
// so a long label never grows the window or limits how small it can be made.
class ColumnLayout final : public QLayout {
  public:
    explicit ColumnLayout(QWidget* parent);
    ~ColumnLayout() override;

    // Appends `widget` below the previous one. The space below the previous widget and the
    // space above this one add up to the gap between them.
    void add_widget(QWidget* widget, int space_above, int space_below);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

  private:
    struct Entry {
        std::unique_ptr<QLayoutItem> item;
        int space_above = 0;
        int space_below = 0;
    };
    std::vector<Entry> entries_;
};

}  // namespace quillmere::ui
