// The two link labels: pure blue, a pointing hand, a link opened at the press.
#include "ui/web_links.h"

#include <QColor>
#include <QMouseEvent>
#include <QPalette>
#include <QUrl>
#include <utility>

#include "ui/column_layout.h"
#include "ui/platform/desktop.h"

#if !defined(QUILLMERE_WEBSITE_NAME) || !defined(QUILLMERE_WEBSITE_URL) || \
    !defined(QUILLMERE_SPONSOR_NAME) || !defined(QUILLMERE_SPONSOR_URL)
#error "The link settings come from the build: see src/ui/CMakeLists.txt"
#endif

namespace quillmere::ui {

constexpr std::string_view website_name = QUILLMERE_WEBSITE_NAME;
constexpr std::string_view website_url = QUILLMERE_WEBSITE_URL;
constexpr std::string_view sponsor_name = QUILLMERE_SPONSOR_NAME;
constexpr std::string_view sponsor_url = QUILLMERE_SPONSOR_URL;

namespace {

QString from_utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Pure blue text and the pointing hand; everything else stays the toolkit's default.
void style_as_link(QLabel& label) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label.setPalette(palette);
    label.setCursor(Qt::PointingHandCursor);
}

LinkLabel* make_link_label(QWidget& root, const QString& text, std::string_view url,
                           Platform& platform) {
    auto* label = new LinkLabel(
        text, [&platform, url] { open_link(platform, url); }, &root);
    style_as_link(*label);
    return label;
}

}  // namespace

LinkLabel::LinkLabel(const QString& text, std::function<void()> on_press, QWidget* parent)
    : QLabel(parent), on_press_(std::move(on_press)) {
    setTextFormat(Qt::PlainText);
    setText(text);
}

// A double click's second press arrives as a double-click event, which QWidget passes on to
// mousePressEvent, so it opens the link again.
void LinkLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        on_press_();
        return;
    }
    QLabel::mousePressEvent(event);
}

void open_link(Platform& platform, std::string_view url) {
    static_cast<void>(platform.open_url(QUrl(from_utf8(url))));
}

LinkLabels add_link_labels(QWidget& root, ColumnLayout& column, Platform& platform) {
    LinkLabels labels{};
    labels.lbl_website = make_link_label(root, from_utf8(website_name), website_url, platform);
    labels.lbl_website->setObjectName(QStringLiteral("lbl_website"));
    column.add_widget(labels.lbl_website, 10, 5);

    labels.lbl_sponsored = make_link_label(
        root, QStringLiteral("Sponsored by ") + from_utf8(sponsor_name), sponsor_url, platform);
    labels.lbl_sponsored->setObjectName(QStringLiteral("lbl_sponsored"));
    column.add_widget(labels.lbl_sponsored, 0, 20);
    return labels;
}

}  // namespace quillmere::ui
