// The model behind Qt's file dialog: the dialog's QFileSystemModel, row for row, with the
// entries of the folder on show whose names are not valid UTF-8 (which Qt's listing leaves
// out) added after that folder's own rows.
#pragma once

#include <QAbstractProxyModel>
#include <QDir>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <vector>

#include "ui/platform/undecodable_entries.h"

class QFileSystemModel;
class QMimeData;

namespace quillmere::ui {

// The added rows show their names readably (each byte that is not UTF-8 as U+FFFD), with the
// size, type and date columns and the icon of Qt's rows, and obey the same filters as those
// (the name filters, hidden files, files or folders only). A folder is only listed where
// folders can be chosen: where files are shown, the dialog could not open it, as its folder
// is a QString. The rows are read when the dialog's folder changes and when its filters do;
// they follow Qt's own rows, in name order, whatever the sort column.
//
// An added row has no row in the source: mapToSource gives an invalid index, so Qt's own
// handlers pass it by (its context menu offers no rename or delete for it).
class UndecodableEntriesModel final : public QAbstractProxyModel {
  public:
    explicit UndecodableEntriesModel(QObject* parent = nullptr);

    // The source must be a QFileSystemModel; anything else shows no added rows.
    void setSourceModel(QAbstractItemModel* source) override;

    // The entry that a row of this model shows, or null for a row of the source.
    const UndecodableEntry* entry_at(const QModelIndex& index) const;
    // The entry's path, with the bytes of the folder's and the entry's names.
    std::filesystem::path path_of(const UndecodableEntry& entry) const;
    // Whether a row, added or not, is a folder.
    bool is_directory(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QMap<int, QVariant> itemData(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QModelIndex buddy(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    QModelIndex mapToSource(const QModelIndex& proxy_index) const override;
    QModelIndex mapFromSource(const QModelIndex& source_index) const override;

  private:
    struct Shown {
        UndecodableEntry entry;
        QString name;  // readable
        QString type;
        bool enabled = true;  // false: the name filters leave it out, and they disable
    };
    // What a persistent index of this model was before the source's layout changed.
    struct HeldIndex {
        QPersistentModelIndex source;  // for a row of the source
        int entry = -1;                // for an added row: which one
        int column = 0;
    };

    bool is_entry(const QModelIndex& index) const;
    bool holds_entries(const QModelIndex& source_parent) const;
    int first_entry_row() const;
    QModelIndex entry_index(int entry, int column) const;
    QVariant entry_data(const Shown& shown, int column, int role) const;
    bool folder_within(const QModelIndex& source_parent, int first, int last) const;

    void connect_source();
    void list_folder(const QString& path);
    void drop_entries();
    void hold_layout(const QList<QPersistentModelIndex>& source_parents, LayoutChangeHint hint);
    void restore_layout(const QList<QPersistentModelIndex>& source_parents, LayoutChangeHint hint);

    QFileSystemModel* files_ = nullptr;
    QList<QMetaObject::Connection> connections_;
    // The folder on show, and its entries; the folder's index is in the source.
    QPersistentModelIndex folder_;
    QString folder_path_;
    std::vector<Shown> entries_;
    // The filters the entries were chosen with, to see when they change.
    QDir::Filters listed_filters_;
    QStringList listed_name_filters_;
    bool listed_filters_disable_ = false;
    // Persistent indexes during a layout change of the source.
    QModelIndexList held_from_;
    std::vector<HeldIndex> held_;
    // Marks the added rows' indexes; no index of the source points here.
    char entry_tag_ = 0;
};

}  // namespace quillmere::ui
