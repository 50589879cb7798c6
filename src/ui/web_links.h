// The two link labels at the foot of the main window, the four link settings and open_link.
#pragma once

#include <QLabel>
#include <QString>
#include <functional>
#include <string_view>

class QMouseEvent;
class QWidget;

namespace quillmere::ui {

class ColumnLayout;
class Platform;

// Built into the program; set at build time through the CMake cache variables
// QUILLMERE_WEBSITE_NAME, QUILLMERE_WEBSITE_URL, QUILLMERE_SPONSOR_NAME and QUILLMERE_SPONSOR_URL.
// All four are UTF-8.
extern const std::string_view website_name;
extern const std::string_view website_url;
extern const std::string_view sponsor_name;
extern const std::string_view sponsor_url;

// A label that calls `on_press` when the left mouse button goes down over it (each press of
// a double click included). Other buttons, keys and hovering do nothing.
class LinkLabel final : public QLabel {
  public:
    LinkLabel(const QString& text, std::function<void()> on_press, QWidget* parent);

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    std::function<void()> on_press_;
};

struct LinkLabels {
    LinkLabel* lbl_website;
    LinkLabel* lbl_sponsored;
};

// Asks the platform to open `url` in the default web browser. Whether a browser could be
// started is of no consequence: nothing is shown either way.
void open_link(Platform& platform, std::string_view url);

// Creates the two link labels in `root` and places them at the foot of `column`.
LinkLabels add_link_labels(QWidget& root, ColumnLayout& column, Platform& platform);

}  // namespace quillmere::ui
