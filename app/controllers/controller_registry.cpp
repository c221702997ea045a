#include "controllers/controller_registry.h"

QList<QPointer<QObject>> &Controllers::live()
{
    static QList<QPointer<QObject>> controllers;
    return controllers;
}

void Controllers::add(QObject *controller)
{
    auto &all = live();
    all.removeIf([](const QPointer<QObject> &entry) { return entry.isNull(); });
    all.append(controller);
}
