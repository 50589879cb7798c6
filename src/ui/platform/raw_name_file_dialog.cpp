// Qt's file dialog with the undecodable entries of its folder listed and chosen.
#include "ui/platform/raw_name_file_dialog.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <initializer_list>
#include <system_error>

#include "ui/platform/undecodable_entries_model.h"

namespace quillmere::ui {

namespace {

// Paths cross from Qt to the standard library as UTF-16, which std::filesystem::path
// converts to the platform's native encoding.
std::filesystem::path path_from(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

}  // namespace

RawNameFileDialog::RawNameFileDialog(QWidget& parent, const QString& title, const QString& filter,
                                     FileMode mode, Options options)
    : QFileDialog(&parent, title, QString(), filter) {
    // As QFileDialog's static functions set a dialog up.
    setFileMode(mode);
    setOptions(options);
    setSupportedSchemes({QStringLiteral("file")});

    // The parts of Qt's dialog, by the names its form gives them; a system dialog has none.
    list_ = findChild<QListView*>(QStringLiteral("listView"));
    tree_ = findChild<QTreeView*>(QStringLiteral("treeView"));
    name_field_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    buttons_ = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (list_ == nullptr || tree_ == nullptr || name_field_ == nullptr || buttons_ == nullptr)
        return;
    auto* model = new UndecodableEntriesModel(this);
    setProxyModel(model);
    if (proxyModel() != model) {
        delete model;
        return;
    }
    entries_ = model;

    // Connected after Qt's own handlers of the same signals, so these run after them.
    const QItemSelectionModel* selection = list_->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            [this] { name_selection_in_field(); });
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this] { enable_accept_for_entries(); });
    connect(name_field_, &QLineEdit::textChanged, this, [this] { enable_accept_for_entries(); });
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{list_, tree_}) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
}

std::vector<std::filesystem::path> RawNameFileDialog::chosen_paths() const {
    if (chosen_)
        return *chosen_;
    std::vector<std::filesystem::path> paths;
    for (const QString& file : selectedFiles())
        paths.push_back(path_from(file));
    if (fileMode() == Directory && paths.size() > 1)
        paths.resize(1);
    return paths;
}

QModelIndexList RawNameFileDialog::selected_rows() const {
    return list_->selectionModel()->selectedRows();
}

bool RawNameFileDialog::entries_selected() const {
    const QModelIndexList rows = selected_rows();
    return std::any_of(rows.begin(), rows.end(), [this](const QModelIndex& row) {
        return entries_->entry_at(row) != nullptr;
    });
}

// Qt names the selected files in the field but passes an added row by (to Qt it is no file),
// so the field is filled anew in Qt's form: the names, each in quotes when there are several.
// Folders are left out as Qt leaves them out, except in Directory mode, where Qt names them
// all, the added ones too.
void RawNameFileDialog::name_selection_in_field() {
    if (!entries_selected())
        return;
    if (fileMode() != Directory) {
        QStringList names;
        for (const QModelIndex& row : selected_rows()) {
            if (!entries_->is_directory(row))
                names << row.data().toString();
        }
        if (names.size() > 1) {
            for (QString& name : names)
                name = QLatin1Char('"') + name + QLatin1Char('"');
        }
        if (!names.isEmpty() && !name_field_->hasFocus() && name_field_->isVisible())
            name_field_->setText(names.join(QLatin1Char(' ')));
    }
    enable_accept_for_entries();
}

// Qt disables the accept button when a selected path is not in its model, as an added row's
// is not; the row is there all the same.
void RawNameFileDialog::enable_accept_for_entries() {
    if (!entries_selected())
        return;
    if (QPushButton* button = buttons_->button(QDialogButtonBox::Open))
        button->setEnabled(true);
}

// Qt's checks of a choice, made here for a choice that holds an added row: each file must
// still be there, and a folder chosen among files is opened rather than returned.
void RawNameFileDialog::accept() {
    chosen_.reset();
    if (entries_ == nullptr || !entries_selected()) {
        QFileDialog::accept();
        return;
    }
    QModelIndexList rows = selected_rows();
    if (fileMode() == Directory)
        rows = rows.mid(0, 1);
    std::vector<std::filesystem::path> chosen;
    for (const QModelIndex& row : rows) {
        bool there = false;
        if (const UndecodableEntry* entry = entries_->entry_at(row)) {
            std::filesystem::path path = entries_->path_of(*entry);
            std::error_code error;
            const auto status = std::filesystem::status(path, error);
            there = entry->is_directory ? std::filesystem::is_directory(status)
                                        : std::filesystem::is_regular_file(status);
            if (there)
                chosen.push_back(std::move(path));
        } else {
            const QString path = row.data(QFileSystemModel::FilePathRole).toString();
            const QFileInfo info(path);
            if (fileMode() != Directory && info.isDir()) {
                setDirectory(info.absoluteFilePath());
                name_field_->clear();
                return;
            }
            there = info.exists();
            if (there)
                chosen.push_back(path_from(path));
        }
        if (!there) {
            const char* message =
                fileMode() == Directory
                    ? "%1\nDirectory not found.\nPlease verify the correct directory name was "
                      "given."
                    : "%1\nFile not found.\nPlease verify the correct file name was given.";
            QMessageBox::warning(this, windowTitle(),
                                 QFileDialog::tr(message).arg(row.data().toString()));
            return;
        }
    }
    chosen_ = std::move(chosen);
    QDialog::accept();
}

QAbstractItemView* RawNameFileDialog::view_watching(QObject* watched) const {
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{list_, tree_}) {
        if (watched == view || watched == view->viewport())
            return view;
    }
    return nullptr;
}

// Whether `event` would make `view` activate an added row, as QAbstractItemView decides it: a
// double click with the left button on the row pressed, or with a style that activates on
// a single click, the release on it; Enter or Return on the current row.
bool RawNameFileDialog::activates_an_entry(QAbstractItemView& view, QObject* watched,
                                           QEvent& event) {
    accept_after_ = true;
    const bool on_viewport = watched == view.viewport();
    switch (event.type()) {
        case QEvent::MouseButtonPress:
            if (on_viewport)
                pressed_ = view.indexAt(static_cast<QMouseEvent&>(event).position().toPoint());
            return false;
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            if (!on_viewport)
                return false;
            const auto& mouse = static_cast<QMouseEvent&>(event);
            const QModelIndex index = view.indexAt(mouse.position().toPoint());
            if (entries_->entry_at(index) == nullptr || index != pressed_ ||
                !(index.flags() & Qt::ItemIsEnabled))
                return false;
            const bool single_click =
                view.style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr,
                                        &view) != 0;
            if (event.type() == QEvent::MouseButtonDblClick)
                return !single_click && mouse.button() == Qt::LeftButton;
            if (!single_click)
                return false;
            // Qt's dialog does not accept a Ctrl-click that adds a file to a selection.
            accept_after_ =
                !(fileMode() == ExistingFiles && mouse.modifiers().testFlag(Qt::ControlModifier));
            return true;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent&>(event).key();
            return !on_viewport && (key == Qt::Key_Return || key == Qt::Key_Enter) &&
                   entries_->entry_at(view.currentIndex()) != nullptr;
        }
        default:
            return false;
    }
}

// An added row that the view activates would reach Qt's handler, which takes a row without
// a path for the top of the file system and opens that. So the view handles the event as
// always with its signals held back, and the dialog accepts the row itself.
bool RawNameFileDialog::eventFilter(QObject* watched, QEvent* event) {
    QAbstractItemView* view = passing_on_ ? nullptr : view_watching(watched);
    if (view == nullptr || !activates_an_entry(*view, watched, *event))
        return QFileDialog::eventFilter(watched, event);
    {
        const QSignalBlocker held(view);
        const QScopedValueRollback<bool> passing(passing_on_, true);
        QCoreApplication::sendEvent(watched, event);
    }
    if (accept_after_)
        accept();
    return true;
}

}  // namespace quillmere::ui
