#include "models/country_list_model.h"

using namespace Qt::Literals::StringLiterals;

CountryListModel::CountryListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_rows(CountryTable::all())
{}

void CountryListModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    const int before = count();
    beginResetModel();
    m_rows = CountryTable::search(query);
    endResetModel();
    Q_EMIT queryChanged();
    if (before != count())
        Q_EMIT countChanged();
}

QVariantMap CountryListModel::get(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return toMap(m_rows.at(row));
}

int CountryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CountryListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Country &country = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return country.name;
    case IsoCodeRole:
        return country.isoCode;
    case DialCodeRole:
        return country.dialCode;
    case MinLengthRole:
        return country.minLength;
    case MaxLengthRole:
        return country.maxLength;
    default:
        return {};
    }
}

QHash<int, QByteArray> CountryListModel::roleNames() const
{
    return {{NameRole, "name"},
            {IsoCodeRole, "isoCode"},
            {DialCodeRole, "dialCode"},
            {MinLengthRole, "minLength"},
            {MaxLengthRole, "maxLength"}};
}

QVariantMap CountryListModel::toMap(const Country &country)
{
    return {{u"name"_s, country.name},
            {u"isoCode"_s, country.isoCode},
            {u"dialCode"_s, country.dialCode},
            {u"minLength"_s, country.minLength},
            {u"maxLength"_s, country.maxLength}};
}

CountriesQml &CountriesQml::instance()
{
    static CountriesQml countries;
    return countries;
}

CountriesQml *CountriesQml::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

QVariantMap CountriesQml::findOrDefault(const QString &isoCode) const
{
    return CountryListModel::toMap(CountryTable::findOrDefault(isoCode));
}
