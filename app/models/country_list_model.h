#pragma once

#include "utils/country_table.h"

#include <QAbstractListModel>
#include <QQmlEngine>

/// The country picker's list: the country table filtered by a search text (name, dial code or
/// ISO code).
class CountryListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role
    {
        NameRole = Qt::UserRole + 1,
        IsoCodeRole,
        DialCodeRole,
        MinLengthRole,
        MaxLengthRole
    };

    explicit CountryListModel(QObject *parent = nullptr);

    [[nodiscard]] const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] int count() const { return int(m_rows.size()); }
    /// The row as a map with the role names as keys; empty for a bad row.
    Q_INVOKABLE QVariantMap get(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] static QVariantMap toMap(const Country &country);

Q_SIGNALS:
    void queryChanged();
    void countChanged();

private:
    QString m_query;
    QList<Country> m_rows;
};

/// Country look-ups for QML, as the singleton `Countries`.
class CountriesQml final : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Countries)
    QML_SINGLETON

public:
    [[nodiscard]] static CountriesQml &instance();
    static CountriesQml *create(QQmlEngine *, QJSEngine *);

    /// The country with that ISO code, else India.
    Q_INVOKABLE QVariantMap findOrDefault(const QString &isoCode) const;

private:
    CountriesQml() = default;
};
