#include "utils/redact.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kEllipsis = u"…"_s;
}

QString Redact::phone(const QString &phone)
{
    QString digits;
    for (const QChar c : phone) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits.size() < 2 ? kEllipsis : kEllipsis + digits.right(2);
}

QString Redact::id(const QString &id)
{
    // Short ids would be given away almost whole.
    return id.size() < 8 ? kEllipsis : kEllipsis + id.right(4);
}

QString Redact::name(const QString &name)
{
    return u"<%1 chars>"_s.arg(name.size());
}
