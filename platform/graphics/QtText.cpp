/*
 * Converts texts between raw bytes and Qt strings: reading picks UTF-8 or Latin-1 by whether the
 * bytes are valid UTF-8, writing by the highest character.
 */
#include "QtText.h"

#include <QByteArray>
#include <QByteArrayView>

namespace gfx {

namespace {
AnsiString Bytes(const QByteArray& a) { return AnsiString(a.constData(), static_cast<size_t>(a.size())); }
}  // namespace

QString ToQt(const AnsiString& s) {
    const QByteArrayView aBytes(s.data(), static_cast<qsizetype>(s.size()));
    return aBytes.isValidUtf8() ? QString::fromUtf8(aBytes) : QString::fromLatin1(aBytes);
}

AnsiString FromQt(const QString& s) {
    // One character above 0xFF, as "č" (0x10D), sends the whole text to UTF-8.
    for (const QChar c : s)
        if (c.unicode() > 0xFF) return Bytes(s.toUtf8());
    return Bytes(s.toLatin1());
}

AnsiString FileNameFromQt(const QString& s) { return Bytes(s.toUtf8()); }

}  // namespace gfx
