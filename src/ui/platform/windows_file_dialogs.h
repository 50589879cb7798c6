// The system's own file dialogs on Windows, shown without Qt's QFileDialog, which would
// keep its last folder and history in the registry between runs.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace quillmere::ui {

// Modal open dialog for several existing files. `filter` is "LABEL (PATTERN)"; the dialog
// offers the one file type and matches it without regard to case. Returns the chosen paths,
// empty when the user cancels.
QStringList choose_files_in_system_dialog(QWidget& parent, const QString& title,
                                          const QString& filter);

// Modal folder chooser. Returns the chosen folder, empty when the user cancels.
QString choose_directory_in_system_dialog(QWidget& parent, const QString& title);

}  // namespace quillmere::ui
