#pragma once

// What the toast overlay shows, read from its model, and a way to clear it between cases.

#include "utils/app_toast.h"

#include <QList>
#include <QString>
#include <QTest>
#include <QVariantList>
#include <QVariantMap>

namespace testing {

struct ShownToast
{
    int kind = -1;
    QString title;
    QString message;
};

/// The toasts on screen, newest first; those already animating out are gone for the user.
inline QList<ShownToast> shownToasts()
{
    const AppToast &model = AppToast::instance();
    QList<ShownToast> result;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        if (model.data(index, AppToast::ClosingRole).toBool())
            continue;
        result.append({model.data(index, AppToast::KindRole).toInt(),
                       model.data(index, AppToast::TitleRole).toString(),
                       model.data(index, AppToast::MessageRole).toString()});
    }
    return result;
}

/// The same as maps {kind, title, message}, for a QML test to read.
inline QVariantList shownToastMaps()
{
    QVariantList result;
    for (const ShownToast &toast : shownToasts())
        result.append(QVariantMap{{QStringLiteral("kind"), toast.kind},
                                  {QStringLiteral("title"), toast.title},
                                  {QStringLiteral("message"), toast.message}});
    return result;
}

/// Closes every toast and waits until the model is empty.
[[nodiscard]] inline bool dismissAllToasts()
{
    AppToast &model = AppToast::instance();
    for (int row = 0; row < model.rowCount(); ++row)
        model.dismiss(model.data(model.index(row), AppToast::ToastIdRole).toInt());
    return QTest::qWaitFor([&model] { return model.count() == 0; });
}

} // namespace testing
