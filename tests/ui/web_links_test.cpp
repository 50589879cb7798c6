// The two link labels: their look, their settings and what a press does.
#include "ui/web_links.h"

#include <QLabel>
#include <QTest>
#include <QUrl>
#include <string_view>

#include "shown_window.h"
#include "ui/main_window.h"

using quillmere::ui::MainWindow;
using quillmere::ui::testing::from_utf8;
using quillmere::ui::testing::ScriptedPlatform;
using quillmere::ui::testing::ShownWindow;

namespace {

// Fills the table shared by the link tests, which run once per row. The url column holds a whole
// transcript line, prefix included, so that a test can compare it directly with what the scripted
// platform recorded. Going through QUrl gives the address the spelling QUrl prints, which may
// differ from the raw setting.
void add_link_rows() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::newRow("website") << QStringLiteral("lbl_website")
                             << from_utf8(quillmere::ui::website_name)
                             << QStringLiteral("url: ") +
                                    QUrl(from_utf8(quillmere::ui::website_url)).toString();
    QTest::newRow("sponsor") << QStringLiteral("lbl_sponsored")
                             << QStringLiteral("Sponsored by ") +
                                    from_utf8(quillmere::ui::sponsor_name)
                             << QStringLiteral("url: ") +
                                    QUrl(from_utf8(quillmere::ui::sponsor_url)).toString();
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot it is named after. Each test that needs a window builds its own ShownWindow, so its
// transcript starts empty and no presses carry over from another row.
class WebLinksTest : public QObject {
    Q_OBJECT

  private slots:
    void settings_are_the_ones_the_build_sets() {
        // The EXPECTED_ macros come from outside this source and must expand to string literals,
        // as QStringLiteral takes nothing else.
        QCOMPARE(from_utf8(quillmere::ui::website_name), QStringLiteral(EXPECTED_WEBSITE_NAME));
        QCOMPARE(from_utf8(quillmere::ui::website_url), QStringLiteral(EXPECTED_WEBSITE_URL));
        QCOMPARE(from_utf8(quillmere::ui::sponsor_name), QStringLiteral(EXPECTED_SPONSOR_NAME));
        QCOMPARE(from_utf8(quillmere::ui::sponsor_url), QStringLiteral(EXPECTED_SPONSOR_URL));
        for (const std::string_view url :
             {quillmere::ui::website_url, quillmere::ui::sponsor_url}) {
            // Strict parsing rejects malformed characters that the default mode would quietly
            // repair. Validity alone is not enough: "quillmere.example" without a scheme parses as
            // a valid relative path with an empty host.
            const QUrl parsed(from_utf8(url), QUrl::StrictMode);
            QVERIFY2(parsed.isValid() && !parsed.isRelative() && !parsed.host().isEmpty(),
                     url.data());
        }
    }

    void label_is_blue_with_a_pointing_hand_and_nothing_else_data() { add_link_rows(); }
    void label_is_blue_with_a_pointing_hand_and_nothing_else() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        ShownWindow shown;
        const QLabel* label = shown.label(name);
        // A failed check returns from the test, so the lines below never dereference a null label.
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // A palette keeps a separate colour for each group, so blue set for the active group alone
        // would change once the window lost focus.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            QCOMPARE(label->palette().color(group, label->foregroundRole()), QColor(0, 0, 255));
        }
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        // A child without a cursor of its own takes its parent's, so a hand set on the whole
        // window would pass the check above; this one rules that out.
        QCOMPARE(shown.window.root.cursor().shape(), Qt::ArrowCursor);
        // An ordinary label of the same window serves as the reference for font and background,
        // which keeps the test independent of the platform's theme.
        QCOMPARE(label->font(), shown.window.lbl_selected_pdfs->font());
        QVERIFY(label->styleSheet().isEmpty());
        QVERIFY(!label->autoFillBackground());
        QCOMPARE(label->palette().color(QPalette::Window),
                 shown.window.lbl_selected_pdfs->palette().color(QPalette::Window));
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }

    void left_press_opens_the_link_once_per_press_data() { add_link_rows(); }
    void left_press_opens_the_link_once_per_press() {
        QFETCH(QString, name);
        QFETCH(QString, url);
        ShownWindow shown;
        QLabel* label = shown.label(name);
        QVERIFY(label);

        // Press and release are sent separately here to show which of the two opens the link.
        QTest::mousePress(label, Qt::LeftButton);
        QCOMPARE(shown.platform.transcript, QStringList{url});  // at the press, before release
        // Releasing elsewhere does not take it back, and the release itself opens nothing.
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(-50, -50));
        QCOMPARE(shown.platform.transcript, QStringList{url});

        // The transcript is never cleared, so the expected counts add up: one line from the press
        // above and one from this click make 2, then a click and a double-click make 4.
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(shown.platform.transcript, QStringList(2, url));
        // A double click: a press, then the second press, which arrives as a double-click.
        QTest::mouseClick(label, Qt::LeftButton);
        QTest::mouseDClick(label, Qt::LeftButton);
        QCOMPARE(shown.platform.transcript, QStringList(4, url));
    }

    void other_buttons_keys_and_hovering_do_nothing_data() { add_link_rows(); }
    void other_buttons_keys_and_hovering_do_nothing() {
        QFETCH(QString, name);
        ShownWindow shown;
        QLabel* label = shown.label(name);
        QVERIFY(label);

        // Each input here would leave a transcript line if it opened the link or a dialog, so one
        // check at the end covers them all.
        QTest::mouseClick(label, Qt::RightButton);
        QTest::mouseClick(label, Qt::MiddleButton);
        QTest::mouseDClick(label, Qt::RightButton);
        QTest::mouseMove(label);
        QTest::keyClick(label, Qt::Key_Return);
        QTest::keyClick(label, Qt::Key_Space);

        QVERIFY(shown.platform.transcript.isEmpty());
    }

    void without_a_browser_a_press_changes_nothing() {
        ShownWindow shown;
        // Set before the clicks, since it decides what open_url reports back to the window.
        shown.platform.browser_available = false;
        QTest::mouseClick(shown.window.lbl_website, Qt::LeftButton);
        QTest::mouseClick(shown.window.lbl_sponsored, Qt::LeftButton);

        // Both requests went out; no message followed and the window is as it was.
        QCOMPARE(shown.platform.transcript.size(), 2);
        // The size check above ends the test on a mismatch, so both indexes are in range here.
        QVERIFY(shown.platform.transcript[0].startsWith(QStringLiteral("url: ")));
        QVERIFY(shown.platform.transcript[1].startsWith(QStringLiteral("url: ")));
        QVERIFY(shown.window.root.isVisible());
        QCOMPARE(shown.window.lbl_website->text(), from_utf8(quillmere::ui::website_name));
    }
};

// Supplies main, which creates the application object that widgets need before any test slot
// builds a window.
QTEST_MAIN(WebLinksTest)
#include "web_links_test.moc"
