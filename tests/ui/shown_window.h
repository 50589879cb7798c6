// A main window shown on the offscreen display, whose dialogs answer from a script, driven
// through its buttons as a user would.
#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>
#include <string_view>

#include "scripted_platform.h"
#include "ui/main_window.h"

namespace quillmere::ui::testing {

struct ShownWindow {
    ScriptedPlatform platform;
    MainWindow window{platform};

    ShownWindow();

    // Queues the dialog's answer, then presses the button that opens it.
    void choose_files(const QStringList& paths);
    void choose_directory(const QString& path);
    void convert();

    QLabel* label(const QString& name);
};

QString from_utf8(std::string_view text);

}  // namespace quillmere::ui::testing
