// Qt's own file dialog, which also lists the files and folders whose names are not valid
// UTF-8 (a Latin-1 name from an old archive, say) and answers with the bytes of every name.
#pragma once

#include <QFileDialog>
#include <QModelIndexList>
#include <QPersistentModelIndex>
#include <filesystem>
#include <optional>
#include <vector>

class QAbstractItemView;
class QDialogButtonBox;
class QLineEdit;
class QListView;
class QTreeView;

namespace quillmere::ui {

class UndecodableEntriesModel;

// Qt's dialog cannot hold such a name: its paths are QStrings, and its listing leaves the
// names out. So its model gets the entries added (UndecodableEntriesModel), and where Qt's
// handlers would treat an added row as no file at all, the dialog steps in: it names the row
// in the file name field, enables the accept button for it, and accepts it when it is
// double-clicked or Enter is pressed on it. Everything else is Qt's dialog as it is.
//
// Where the dialog is the system's own (`options` without DontUseNativeDialog, where the
// desktop offers one), nothing is added and the answer is the system dialog's.
class RawNameFileDialog final : public QFileDialog {
  public:
    RawNameFileDialog(QWidget& parent, const QString& title, const QString& filter, FileMode mode,
                      Options options);

    // Once the dialog is accepted: the chosen paths in the dialog's order (one, a folder, in
    // Directory mode), each with the bytes of its names.
    std::vector<std::filesystem::path> chosen_paths() const;

  protected:
    void accept() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QModelIndexList selected_rows() const;
    bool entries_selected() const;
    void name_selection_in_field();
    void enable_accept_for_entries();
    QAbstractItemView* view_watching(QObject* watched) const;
    bool activates_an_entry(QAbstractItemView& view, QObject* watched, QEvent& event);

    UndecodableEntriesModel* entries_ = nullptr;  // owned by the dialog; null: none added
    QListView* list_ = nullptr;
    QTreeView* tree_ = nullptr;
    QLineEdit* name_field_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    // Set when the accepted choice held an added row.
    std::optional<std::vector<std::filesystem::path>> chosen_;
    QPersistentModelIndex pressed_;  // the row the last mouse press was on
    bool passing_on_ = false;        // an event is being delivered with the view's signals held
    bool accept_after_ = true;
};

}  // namespace quillmere::ui
