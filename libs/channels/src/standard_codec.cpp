#include "channels/standard_codec.h"

#include <QDataStream>
#include <QIODevice>

namespace channels {
namespace {

enum Tag : quint8
{
    Null = 0,
    True = 1,
    False = 2,
    Int32 = 3,
    Int64 = 4,
    Float64 = 6,
    String = 7,
    Bytes = 8,
    List = 12,
    Map = 13,
};

// Deep nesting is a sign of a bug or hostile input; refuse it instead of overflowing the stack.
constexpr int kMaxDepth = 64;

void write(QDataStream &out, const QVariant &value, int depth)
{
    if (depth > kMaxDepth)
        throw CodecError("value nested too deeply");
    if (!value.isValid() || value.isNull()) {
        // A null QString/QByteArray is still a string/bytes value, not a codec null.
        if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray) {
            out << quint8(Null);
            return;
        }
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        out << quint8(value.toBool() ? True : False);
        return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        out << quint8(Int32) << qint32(value.toInt());
        return;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
        out << quint8(Int64) << qint64(value.toLongLong());
        return;
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const auto v = value.toULongLong();
        if (v > quint64(std::numeric_limits<qint64>::max()))
            throw CodecError("unsigned integer out of range");
        out << quint8(Int64) << qint64(v);
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        out << quint8(Float64) << value.toDouble();
        return;
    case QMetaType::QString:
        out << quint8(String) << value.toString().toUtf8();
        return;
    case QMetaType::QByteArray:
        out << quint8(Bytes) << value.toByteArray();
        return;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const auto list = value.toList();
        out << quint8(List) << quint32(list.size());
        for (const auto &item : list)
            write(out, item, depth + 1);
        return;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const auto map = value.toMap();
        out << quint8(Map) << quint32(map.size());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            out << it.key().toUtf8();
            write(out, it.value(), depth + 1);
        }
        return;
    }
    default:
        throw CodecError(std::string("unsupported value type: ") + value.typeName());
    }
}

QVariant read(QDataStream &in, int depth)
{
    if (depth > kMaxDepth)
        throw CodecError("value nested too deeply");
    quint8 tag = 0;
    in >> tag;
    if (in.status() != QDataStream::Ok)
        throw CodecError("truncated value");
    switch (tag) {
    case Null:
        return {};
    case True:
        return true;
    case False:
        return false;
    case Int32: {
        qint32 v = 0;
        in >> v;
        return v;
    }
    case Int64: {
        qint64 v = 0;
        in >> v;
        return v;
    }
    case Float64: {
        double v = 0;
        in >> v;
        return v;
    }
    case String: {
        QByteArray utf8;
        in >> utf8;
        return QString::fromUtf8(utf8);
    }
    case Bytes: {
        QByteArray bytes;
        in >> bytes;
        // QDataStream yields a null array for empty bytes; keep it a bytes value.
        return bytes.isNull() ? QVariant(QByteArray("")) : QVariant(bytes);
    }
    case List: {
        quint32 n = 0;
        in >> n;
        QVariantList list;
        for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i)
            list.append(read(in, depth + 1));
        return list;
    }
    case Map: {
        quint32 n = 0;
        in >> n;
        QVariantMap map;
        for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
            QByteArray key;
            in >> key;
            map.insert(QString::fromUtf8(key), read(in, depth + 1));
        }
        return map;
    }
    default:
        throw CodecError("unknown value tag " + std::to_string(tag));
    }
}

} // namespace

QByteArray StandardCodec::encode(const QVariant &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    write(out, value, 0);
    return bytes;
}

QVariant StandardCodec::decode(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    QVariant value = read(in, 0);
    if (in.status() != QDataStream::Ok)
        throw CodecError("truncated value");
    if (!in.atEnd())
        throw CodecError("trailing bytes after value");
    return value;
}

} // namespace channels
