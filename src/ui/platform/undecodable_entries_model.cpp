// The file dialog's model with the undecodable entries of its folder added.
#include "ui/platform/undecodable_entries_model.h"

#include <QAbstractFileIconProvider>
#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileSystemModel>
#include <QIcon>
#include <QLocale>
#include <QMimeData>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <algorithm>

namespace quillmere::ui {

namespace {

// The text is for display, sorting and filtering. The bytes cannot be got back from it, and two
// entries can read alike: names ending in the bytes E8 and E9 both end in U+FFFD. Whatever must
// reach the file uses the entry's own bytes.
QString readable(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The name filters' test, as QFileSystemModel makes it.
bool matches_name_filters(const QString& name, const QStringList& patterns, QDir::Filters filters) {
    // Without patterns every name passes.
    if (patterns.isEmpty())
        return true;
    const auto options = filters.testFlag(QDir::CaseSensitive)
                             ? QRegularExpression::NoPatternOption
                             : QRegularExpression::CaseInsensitiveOption;
    // One matching pattern is enough. The converted wildcard is anchored at both ends, so "*.txt"
    // takes "a.txt" but not "a.txt.bak".
    return std::any_of(patterns.begin(), patterns.end(), [&](const QString& pattern) {
        return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern), options)
            .match(name)
            .hasMatch();
    });
}

// The type column's text, as Qt's icon provider gives it, from the name alone.
QString type_of(const UndecodableEntry& entry, const QString& name) {
    // Borrowing the context and disambiguation of Qt's own string gives the added folders the
    // translation Qt has loaded for it.
    if (entry.is_directory)
        return QCoreApplication::translate("QAbstractFileIconProvider", "Folder",
                                           "All other platforms");
    // MatchExtension decides by the name's ending and does not open the file, which the readable
    // name would not lead to.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.comment().isEmpty() ? type.name() : type.comment();
}

}  // namespace

UndecodableEntriesModel::UndecodableEntriesModel(QObject* parent) : QAbstractProxyModel(parent) {}

// Replaces the source within one model reset: the old connections, entries and folder go first,
// then the new source is taken and connected. A source that is not a QFileSystemModel leaves
// files_ null, and the model then only mirrors it.
void UndecodableEntriesModel::setSourceModel(QAbstractItemModel* source) {
    beginResetModel();
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
    entries_.clear();
    folder_ = QPersistentModelIndex();
    folder_path_.clear();
    QAbstractProxyModel::setSourceModel(source);
    // Must be set before connect_source, which looks at files_ to decide whether to follow the
    // root path.
    files_ = qobject_cast<QFileSystemModel*>(source);
    if (source != nullptr)
        connect_source();
    endResetModel();
    // Listing announces inserted rows, so it has to wait until the reset has ended.
    if (files_ != nullptr)
        list_folder(files_->rootPath());
}

// The source's changes, passed on with the same rows: the added rows come after the folder's
// own, so a row inserted or removed in the source has the same number here.
void UndecodableEntriesModel::connect_source() {
    QAbstractItemModel* source = sourceModel();
    connections_ << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                            [this](const QModelIndex& parent, int first, int last) {
                                // With five own rows and two added ones (rows 5 and 6), a source
                                // row inserted at 5 takes that number and the added rows become 6
                                // and 7. Their numbers come from the source's row count, so
                                // nothing stored here needs changing.
                                beginInsertRows(mapFromSource(parent), first, last);
                            });
    connections_ << connect(source, &QAbstractItemModel::rowsInserted, this,
                            [this] { endInsertRows(); });
    connections_ << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                            [this](const QModelIndex& parent, int first, int last) {
                                // The entries must go while folder_ is still valid, since removing
                                // the folder's row invalidates it and their rows could then no
                                // longer be announced. This comes before beginRemoveRows, so that
                                // the two removals do not nest.
                                if (folder_within(parent, first, last))
                                    drop_entries();
                                beginRemoveRows(mapFromSource(parent), first, last);
                            });
    connections_ << connect(source, &QAbstractItemModel::rowsRemoved, this,
                            [this] { endRemoveRows(); });
    connections_ << connect(
        source, &QAbstractItemModel::rowsAboutToBeMoved, this,
        [this](const QModelIndex& from, int first, int last, const QModelIndex& to, int row) {
            // A move to the end of the folder's own rows, say to 5 of 5, lands just before the
            // added rows here, so the destination needs no adjusting.
            beginMoveRows(mapFromSource(from), first, last, mapFromSource(to), row);
        });
    connections_ << connect(source, &QAbstractItemModel::rowsMoved, this,
                            [this] { endMoveRows(); });
    connections_ << connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this,
                            [this](const QModelIndex& parent, int first, int last) {
                                beginInsertColumns(mapFromSource(parent), first, last);
                            });
    connections_ << connect(source, &QAbstractItemModel::columnsInserted, this,
                            [this] { endInsertColumns(); });
    connections_ << connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this,
                            [this](const QModelIndex& parent, int first, int last) {
                                beginRemoveColumns(mapFromSource(parent), first, last);
                            });
    connections_ << connect(source, &QAbstractItemModel::columnsRemoved, this,
                            [this] { endRemoveColumns(); });
    connections_ << connect(source, &QAbstractItemModel::dataChanged, this,
                            [this](const QModelIndex& top_left, const QModelIndex& bottom_right,
                                   const QList<int>& roles) {
                                // This concerns rows of the source. Added rows are not changed in
                                // place: a new listing removes them and inserts others.
                                emit dataChanged(mapFromSource(top_left),
                                                 mapFromSource(bottom_right), roles);
                            });
    connections_ << connect(source, &QAbstractItemModel::headerDataChanged, this,
                            &QAbstractItemModel::headerDataChanged);
    connections_ << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                            &UndecodableEntriesModel::hold_layout);
    connections_ << connect(source, &QAbstractItemModel::layoutChanged, this,
                            &UndecodableEntriesModel::restore_layout);
    connections_ << connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                            [this] { beginResetModel(); });
    connections_ << connect(source, &QAbstractItemModel::modelReset, this, [this] {
        // Inside a reset the entries can be cleared without announcing their rows. They are read
        // again once it has ended.
        entries_.clear();
        folder_ = QPersistentModelIndex();
        endResetModel();
        if (files_ != nullptr)
            list_folder(files_->rootPath());
    });
    if (files_ != nullptr) {
        // The signal brings the new root path, so a change of folder in the dialog leads straight
        // to a new listing.
        connections_ << connect(files_, &QFileSystemModel::rootPathChanged, this,
                                &UndecodableEntriesModel::list_folder);
    }
}

// First half of passing on a layout change: notes what each persistent index stands for while the
// old row numbers still hold. restore_layout uses the notes once the source has its new layout.
void UndecodableEntriesModel::hold_layout(const QList<QPersistentModelIndex>& source_parents,
                                          LayoutChangeHint hint) {
    QList<QPersistentModelIndex> parents;
    for (const QPersistentModelIndex& parent : source_parents)
        parents << QPersistentModelIndex(mapFromSource(parent));
    emit layoutAboutToBeChanged(parents, hint);
    // Taken after the signal, because views may create persistent indexes in response to it and
    // those must be carried over too.
    held_from_ = persistentIndexList();
    held_.clear();
    // The source still has its old row count here. An added row is therefore kept by its number
    // among the entries: row 7 after five own rows is entry 2.
    const int first = first_entry_row();
    for (const QModelIndex& index : held_from_) {
        if (is_entry(index))
            held_.push_back({QPersistentModelIndex(), index.row() - first, index.column()});
        else
            held_.push_back({QPersistentModelIndex(mapToSource(index)), -1, index.column()});
    }
}

// QFileSystemModel applies changed filters within a layout change, so the folder's own rows
// may be more or fewer afterwards: the added rows are placed anew after them.
void UndecodableEntriesModel::restore_layout(const QList<QPersistentModelIndex>& source_parents,
                                             LayoutChangeHint hint) {
    QModelIndexList moved_to;
    for (const HeldIndex& held : held_) {
        // If the folder's own rows went from five to three, entry 2 moves from row 7 to row 5. A
        // source row that vanished gives an invalid index, which ends the persistent index for it.
        moved_to << (held.entry >= 0 ? entry_index(held.entry, held.column)
                                     : mapFromSource(held.source));
    }
    // Has to happen before layoutChanged is emitted, so that receivers find their persistent
    // indexes already at the new rows. The two lists match position by position.
    changePersistentIndexList(held_from_, moved_to);
    held_from_.clear();
    held_.clear();
    QList<QPersistentModelIndex> parents;
    for (const QPersistentModelIndex& parent : source_parents)
        parents << QPersistentModelIndex(mapFromSource(parent));
    emit layoutChanged(parents, hint);
    // A plain sort leaves the filters as they were and needs no new reading of the folder. The
    // listing comes after layoutChanged because it removes and inserts rows, which must not happen
    // inside a layout change.
    if (files_ != nullptr && folder_.isValid() &&
        (files_->filter() != listed_filters_ || files_->nameFilters() != listed_name_filters_ ||
         files_->nameFilterDisables() != listed_filters_disable_))
        list_folder(folder_path_);
}

// Replaces the added rows by those of `path`: drops the old ones, reads and filters the folder's
// entries, sorts them and inserts them after the folder's own rows. An empty path, or one the
// source has no index for, leaves none.
void UndecodableEntriesModel::list_folder(const QString& path) {
    // drop_entries must leave folder_path_ alone: restore_layout passes that very string as
    // `path`, so clearing it would empty the argument as well.
    drop_entries();
    folder_path_ = path;
    if (files_ == nullptr || path.isEmpty())
        return;
    const QModelIndex folder = files_->index(path);
    if (!folder.isValid())
        return;
    // Kept for restore_layout, which compares them with the source's current filters to see
    // whether this listing is out of date.
    listed_filters_ = files_->filter();
    listed_name_filters_ = files_->nameFilters();
    listed_filters_disable_ = files_->nameFilterDisables();

    std::vector<Shown> shown;
    for (UndecodableEntry& entry : undecodable_entries(QFile::encodeName(path))) {
        const QString name = readable(entry.name);
        // A folder passes only if folders are asked for and files are not: with Dirs alone it is
        // shown, with Dirs and Files it is skipped. A file needs Files.
        if (entry.is_directory ? (listed_filters_.testFlag(QDir::Files) ||
                                  !(listed_filters_ & (QDir::Dirs | QDir::AllDirs)))
                               : !listed_filters_.testFlag(QDir::Files))
            continue;
        // Hidden is judged by the leading dot alone.
        if (name.startsWith(QLatin1Char('.')) && !listed_filters_.testFlag(QDir::Hidden))
            continue;
        if (entry.is_symbolic_link && listed_filters_.testFlag(QDir::NoSymLinks))
            continue;
        bool enabled = true;
        // AllDirs exempts folders from the name filters, so "*.txt" does not hide them. Other
        // entries that match no pattern are left out, or shown disabled where the source disables
        // instead of hiding.
        if (!(entry.is_directory && listed_filters_.testFlag(QDir::AllDirs)) &&
            !matches_name_filters(name, listed_name_filters_, listed_filters_)) {
            if (!listed_filters_disable_)
                continue;
            enabled = false;
        }
        // Worked out before the entry is moved from in the next statement.
        QString type = type_of(entry, name);
        shown.push_back({std::move(entry), name, std::move(type), enabled});
    }
    // Folders first, then by name as Qt sorts its own (numbers by value, any letter case).
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(shown.begin(), shown.end(), [&collator](const Shown& a, const Shown& b) {
        if (a.entry.is_directory != b.entry.is_directory)
            return a.entry.is_directory;
        // Numeric mode puts "scan2" before "scan10". Names that read alike are ordered by their
        // bytes, which keeps the order the same from one listing to the next.
        const int order = collator.compare(a.name, b.name);
        return order != 0 ? order < 0 : a.entry.name < b.entry.name;
    });

    // Set even when nothing is shown: restore_layout relists only for a valid folder, and a
    // changed filter may bring entries into view.
    folder_ = QPersistentModelIndex(folder);
    if (shown.empty())
        return;
    // With five own rows and two entries this announces rows 5 to 6. entries_ is filled only
    // between the begin and end calls, so rowCount gives the old number until then.
    const int first = first_entry_row();
    beginInsertRows(mapFromSource(folder), first, first + static_cast<int>(shown.size()) - 1);
    entries_ = std::move(shown);
    endInsertRows();
}

// Takes the added rows away and forgets the folder, but not its path. Rows are announced as
// removed only while the folder's index is valid; otherwise there is no parent left to name, and
// the entries are just cleared.
void UndecodableEntriesModel::drop_entries() {
    if (!entries_.empty() && folder_.isValid()) {
        const int first = first_entry_row();
        beginRemoveRows(mapFromSource(folder_), first,
                        first + static_cast<int>(entries_.size()) - 1);
        entries_.clear();
        endRemoveRows();
    }
    entries_.clear();
    folder_ = QPersistentModelIndex();
}

// Whether the folder on show is among rows first..last of `source_parent`, or inside one.
bool UndecodableEntriesModel::folder_within(const QModelIndex& source_parent, int first,
                                            int last) const {
    // Climbs from the folder to the top. With /a/b/c on show, removing the row of b under a
    // matches at the second step. At the top level both parents are invalid and compare equal.
    for (QModelIndex index = folder_; index.isValid(); index = index.parent()) {
        if (index.parent() == source_parent && index.row() >= first && index.row() <= last)
            return true;
    }
    return false;
}

bool UndecodableEntriesModel::is_entry(const QModelIndex& index) const {
    // The address of this model's own member serves as the mark, so an index can be told apart
    // without looking at its row, even when row numbers have shifted.
    return index.isValid() && index.model() == this && index.internalPointer() == &entry_tag_;
}

bool UndecodableEntriesModel::holds_entries(const QModelIndex& source_parent) const {
    // Every method that adds to the source's rows asks this first, so just one parent, the folder
    // on show, has added rows.
    return !entries_.empty() && folder_.isValid() && folder_ == source_parent;
}

int UndecodableEntriesModel::first_entry_row() const {
    // Asked of the source each time and not stored, so it stays right as the source loads, inserts
    // or removes rows.
    return folder_.isValid() ? sourceModel()->rowCount(folder_) : 0;
}

QModelIndex UndecodableEntriesModel::entry_index(int entry, int column) const {
    // Out-of-range entries give an invalid index. The column is not checked here; index() does
    // that before calling.
    if (entry < 0 || entry >= static_cast<int>(entries_.size()) || !folder_.isValid())
        return {};
    return createIndex(first_entry_row() + entry, column, &entry_tag_);
}

// The pointer leads into entries_ and is good only until the next listing, reset or change of
// source.
const UndecodableEntry* UndecodableEntriesModel::entry_at(const QModelIndex& index) const {
    if (!is_entry(index))
        return nullptr;
    // A row before the first entry gives a negative difference, which becomes a huge unsigned
    // number and fails the range test below.
    const auto entry = static_cast<std::size_t>(index.row() - first_entry_row());
    return entry < entries_.size() ? &entries_[entry].entry : nullptr;
}

std::filesystem::path UndecodableEntriesModel::path_of(const UndecodableEntry& entry) const {
    // The folder comes from folder_path_, so the entry has to belong to the current listing. The
    // name is joined as bytes and does not pass through a QString.
    return std::filesystem::path(QFile::encodeName(folder_path_).toStdString()) / entry.name;
}

bool UndecodableEntriesModel::is_directory(const QModelIndex& index) const {
    if (const UndecodableEntry* entry = entry_at(index))
        return entry->is_directory;
    return files_ != nullptr && index.isValid() && files_->isDir(mapToSource(index));
}

QModelIndex UndecodableEntriesModel::mapToSource(const QModelIndex& proxy_index) const {
    if (!proxy_index.isValid() || is_entry(proxy_index) || sourceModel() == nullptr)
        return {};
    // Own rows keep row, column and internal pointer in both models, so mapping needs no table.
    // The index must belong to the source, hence createSourceIndex and not createIndex.
    return createSourceIndex(proxy_index.row(), proxy_index.column(),
                             proxy_index.internalPointer());
}

QModelIndex UndecodableEntriesModel::mapFromSource(const QModelIndex& source_index) const {
    if (!source_index.isValid())
        return {};
    return createIndex(source_index.row(), source_index.column(), source_index.internalPointer());
}

// Rows below the source's count are the source's, the rest are entries: with five own rows and two
// entries, row 6 is entry 1 and row 7 gives an invalid index.
QModelIndex UndecodableEntriesModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || sourceModel() == nullptr || is_entry(parent))
        return {};
    const QModelIndex source_parent = mapToSource(parent);
    if (holds_entries(source_parent)) {
        const int first = sourceModel()->rowCount(source_parent);
        if (row >= first) {
            if (column >= sourceModel()->columnCount(source_parent))
                return {};
            return entry_index(row - first, column);
        }
    }
    return mapFromSource(sourceModel()->index(row, column, source_parent));
}

QModelIndex UndecodableEntriesModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || sourceModel() == nullptr)
        return {};
    // The source knows nothing of an added row, so its parent comes from the folder kept here.
    if (is_entry(child))
        return mapFromSource(folder_);
    return mapFromSource(sourceModel()->parent(mapToSource(child)));
}

QModelIndex UndecodableEntriesModel::sibling(int row, int column, const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    if (row == index.row() && column == index.column())
        return index;
    // Goes through this model's own parent and index, so a step from the last own row to the first
    // added one works like any other.
    return this->index(row, column, parent(index));
}

int UndecodableEntriesModel::rowCount(const QModelIndex& parent) const {
    // An added row must be caught here: it maps to an invalid index, which to the source means its
    // top level, and would seem to have the children found there.
    if (sourceModel() == nullptr || is_entry(parent))
        return 0;
    const QModelIndex source_parent = mapToSource(parent);
    const int rows = sourceModel()->rowCount(source_parent);
    return holds_entries(source_parent) ? rows + static_cast<int>(entries_.size()) : rows;
}

int UndecodableEntriesModel::columnCount(const QModelIndex& parent) const {
    if (sourceModel() == nullptr || is_entry(parent))
        return 0;
    return sourceModel()->columnCount(mapToSource(parent));
}

bool UndecodableEntriesModel::hasChildren(const QModelIndex& parent) const {
    if (sourceModel() == nullptr || is_entry(parent))
        return false;
    const QModelIndex source_parent = mapToSource(parent);
    // A folder holding nothing but undecodable names still has children, though the source sees
    // none.
    return holds_entries(source_parent) || sourceModel()->hasChildren(source_parent);
}

QVariant UndecodableEntriesModel::data(const QModelIndex& index, int role) const {
    if (is_entry(index)) {
        // Row numbers follow the source's current count, so an index kept from before a change may
        // be out of range; it then gives an empty value.
        const auto entry = static_cast<std::size_t>(index.row() - first_entry_row());
        return entry < entries_.size() ? entry_data(entries_[entry], index.column(), role)
                                       : QVariant();
    }
    return QAbstractProxyModel::data(index, role);
}

// The columns and roles of QFileSystemModel. The path is the readable one: only this model
// knows the entry's bytes (path_of).
QVariant UndecodableEntriesModel::entry_data(const Shown& shown, int column, int role) const {
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            switch (column) {
                case 0:
                    return shown.name;
                case 1:
                    return shown.entry.is_directory
                               ? QString()
                               : QLocale::system().formattedDataSize(shown.entry.size);
                case 2:
                    return shown.type;
                case 3:
                    return QLocale::system().toString(
                        QDateTime::fromMSecsSinceEpoch(shown.entry.modified_ms),
                        QLocale::ShortFormat);
                default:
                    return {};
            }
        case Qt::DecorationRole: {
            if (column != 0 || files_ == nullptr || files_->iconProvider() == nullptr)
                return {};
            // Asks for the general kind of icon, not for that of a file: a path made from the
            // readable name would not lead to the entry.
            const QIcon plain = files_->iconProvider()->icon(shown.entry.is_directory
                                                                 ? QAbstractFileIconProvider::Folder
                                                                 : QAbstractFileIconProvider::File);
            if (shown.entry.is_directory)
                return plain;
            const QMimeType type =
                QMimeDatabase().mimeTypeForFile(shown.name, QMimeDatabase::MatchExtension);
            // Tries the type's own icon, then its generic one, then the provider's plain file
            // icon.
            return QIcon::fromTheme(type.iconName(),
                                    QIcon::fromTheme(type.genericIconName(), plain));
        }
        case Qt::TextAlignmentRole:
            if (column == 1)
                return QVariant(Qt::AlignTrailing | Qt::AlignVCenter);
            return {};
        case QFileSystemModel::FilePathRole: {
            // The root folder already ends in a slash, so "/" and a name must not be joined with a
            // second one.
            const QString separator =
                folder_path_.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
            return folder_path_ + separator + shown.name;
        }
        case QFileSystemModel::FileNameRole:
            return shown.name;
        default:
            return {};
    }
}

QMap<int, QVariant> UndecodableEntriesModel::itemData(const QModelIndex& index) const {
    if (is_entry(index))
        return QAbstractItemModel::itemData(index);
    return QAbstractProxyModel::itemData(index);
}

bool UndecodableEntriesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Refusing the change means an added row cannot be renamed through the model.
    if (is_entry(index))
        return false;
    return QAbstractProxyModel::setData(index, value, role);
}

Qt::ItemFlags UndecodableEntriesModel::flags(const QModelIndex& index) const {
    if (is_entry(index)) {
        const auto entry = static_cast<std::size_t>(index.row() - first_entry_row());
        const bool enabled = entry < entries_.size() && entries_[entry].enabled;
        // Without ItemIsEnabled a filtered-out entry is shown greyed. Editing and dragging are not
        // offered, and a folder among the entries cannot be expanded.
        return Qt::ItemIsSelectable | Qt::ItemNeverHasChildren |
               (enabled ? Qt::ItemIsEnabled : Qt::NoItemFlags);
    }
    return QAbstractProxyModel::flags(index);
}

QVariant UndecodableEntriesModel::headerData(int section, Qt::Orientation orientation,
                                             int role) const {
    // Sections have the same numbers in both models, so the source can be asked directly, without
    // a row to map through.
    return sourceModel() != nullptr ? sourceModel()->headerData(section, orientation, role)
                                    : QVariant();
}

QModelIndex UndecodableEntriesModel::buddy(const QModelIndex& index) const {
    // Mapping an added row to the source and back would lose it, so it is its own buddy.
    return is_entry(index) ? index : QAbstractProxyModel::buddy(index);
}

bool UndecodableEntriesModel::canFetchMore(const QModelIndex& parent) const {
    // An added row would map to the source's top level, and the question, like fetchMore below,
    // would then concern the wrong parent.
    return !is_entry(parent) && QAbstractProxyModel::canFetchMore(parent);
}

void UndecodableEntriesModel::fetchMore(const QModelIndex& parent) {
    if (!is_entry(parent))
        QAbstractProxyModel::fetchMore(parent);
}

// A drag carries the source's rows only; an added row has no URL that would reach its file.
QMimeData* UndecodableEntriesModel::mimeData(const QModelIndexList& indexes) const {
    QModelIndexList source_indexes;
    for (const QModelIndex& index : indexes) {
        if (!is_entry(index))
            source_indexes << mapToSource(index);
    }
    // A selection of three own rows and one added row drags the three; added rows alone give null,
    // so there is nothing to drag.
    if (source_indexes.isEmpty() || sourceModel() == nullptr)
        return nullptr;
    return sourceModel()->mimeData(source_indexes);
}

}  // namespace quillmere::ui
