#pragma once

#include <QAbstractListModel>
#include <QList>

#include <utility>

/// The plumbing a list model over records shares: the row count QML binds to, and the changes
/// a view expects when the whole list is replaced or rows are added at the end. Subclasses keep
/// their records and give their roles.
class RecordListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    [[nodiscard]] int count() const { return rowCount(); }

Q_SIGNALS:
    void countChanged();

protected:
    using QAbstractListModel::QAbstractListModel;

    /// Replaces `records` with `next` in one reset; `alsoChange` updates what else the rows
    /// depend on inside it. countChanged only when the count differs.
    template<typename Record, typename Change>
    void replaceRecords(QList<Record> &records, QList<Record> next, Change &&alsoChange)
    {
        const qsizetype before = records.size();
        beginResetModel();
        records = std::move(next);
        alsoChange();
        endResetModel();
        if (before != records.size())
            Q_EMIT countChanged();
    }
    template<typename Record>
    void replaceRecords(QList<Record> &records, QList<Record> next)
    {
        replaceRecords(records, std::move(next), [] {});
    }

    /// Adds `more` at the end of `records` as inserted rows.
    template<typename Record>
    void appendRecords(QList<Record> &records, const QList<Record> &more)
    {
        if (more.isEmpty())
            return;
        beginInsertRows({}, int(records.size()), int(records.size() + more.size()) - 1);
        records.append(more);
        endInsertRows();
        Q_EMIT countChanged();
    }

    /// The record at `index`, or null for an index that is not one of this model's rows.
    template<typename Record>
    [[nodiscard]] const Record *recordAt(const QList<Record> &records,
                                         const QModelIndex &index) const
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return nullptr;
        return &records.at(index.row());
    }
};
