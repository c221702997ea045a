#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

/// The live screen controllers, by type, so code outside a screen can reach one while it exists
/// (`Controllers::find<ClusterController>()`). A controller adds itself when it is created; a
/// destroyed one drops out by itself.
class Controllers final
{
public:
    Controllers() = delete;

    static void add(QObject *controller);

    /// The most recently created live controller of type T, or null.
    template<typename T>
    [[nodiscard]] static T *find()
    {
        const auto &all = live();
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if (auto *found = qobject_cast<T *>(it->data()))
                return found;
        }
        return nullptr;
    }

private:
    [[nodiscard]] static QList<QPointer<QObject>> &live();
};
