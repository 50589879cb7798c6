// The main window: start-up, the column of widgets, the selection state and the two
// selection handlers. The Convert button hands the selection to the conversion core.
#pragma once

#include <QWidget>

#include "conversion/batch_conversion.h"
#include "conversion/platform/console.h"

class QLabel;
class QPushButton;

namespace quillmere::ui {

class LinkLabel;
class Platform;

struct MainWindow {
    // Start-up up to the event loop: the window "Quillmere" of 400x350, its column of seven
    // widgets and an empty selection. The window is not shown yet. Every dialog, message
    // box and browser request goes through `platform`, which must outlive the window.
    explicit MainWindow(Platform& platform);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    Platform& platform;
    QWidget root;  // owns the widgets below
    QPushButton* btn_select_pdfs = nullptr;
    QLabel* lbl_selected_pdfs = nullptr;
    QPushButton* btn_select_directory = nullptr;
    QLabel* lbl_save_directory = nullptr;
    QPushButton* btn_convert = nullptr;
    LinkLabel* lbl_website = nullptr;
    LinkLabel* lbl_sponsored = nullptr;

    // Written only by the two selection handlers; the conversion reads it.
    Selection selection;
    StandardOutput console;
    // Whether a batch runs: from a press of Convert until its "Done" (or warning) is
    // dismissed.
    bool converting = false;
};

// Asks for the input PDFs; the answer replaces the file half of the selection (a cancel
// empties it) and its label shows the count.
void select_pdfs(MainWindow& window);

// Asks for the output directory; the answer replaces the directory half of the selection (a
// cancel empties it) and its label shows the whole path.
void select_save_directory(MainWindow& window);

// The program's start-up with the desktop's own services: shows the main window and runs
// the event loop of the existing QApplication until the window is closed. Returns the
// event loop's exit code.
int run_main_window();

}  // namespace quillmere::ui
