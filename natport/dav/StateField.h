#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace natport {

// A field of a line of the publish state as written: '%' and every control
// byte (tab and line breaks among them) as %XX, all else as it is, so that
// any ETag or name a server gives keeps to its one field and line.
QByteArray StateField(QByteArrayView value);
// And back. False when `field` holds a '%' that begins no %XX.
bool FromStateField(QByteArrayView field, QByteArray& value);

} // namespace natport
