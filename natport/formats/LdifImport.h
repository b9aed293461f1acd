#pragma once

#include "formats/ImportedEntry.h"
#include "text/InputText.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace natport {

// One record of an LDIF file (RFC 2849): its attributes in file order, names
// in lower case without their options ("cn;lang-de" is "cn"), values as the
// bytes they stand for (base64 "::" values decoded).
struct LdifRecord
{
    int line = 0; // where its first line is, from 1
    QList<std::pair<QByteArray, QByteArray>> attributes;
    QStringList spoiled; // "line N: why" for each value that could not be read
    QByteArray first(const QByteArray& name) const;
    QList<QByteArray> all(const QByteArray& name) const;
};

// Reads LDIF records from lines given one at a time (without their line
// ends): a line that begins with a blank continues the one before, "#"
// lines are comments, an empty line ends a record, "version: 1" may come
// first. Holds one record at a time.
class LdifRecords
{
public:
    using NextLine = std::function<bool(QByteArray& line)>;
    explicit LdifRecords(NextLine nextLine) : m_nextLine(std::move(nextLine)) {}

    // The next record; false at the end, or when the text is no LDIF, which
    // `error()` then says. A line in a record that is no attribute spoils only
    // that record: `damaged` says where and why, and the record is passed over.
    bool next(LdifRecord& record, QString& damaged);
    const QString& error() const { return m_error; }

private:
    bool line(QByteArray& text, int& number);

    NextLine m_nextLine;
    int m_lineNumber = 0;
    bool m_started = false;
    QString m_error;
};

// Reads the entries of the LDIF that Thunderbird and Evolution export: the
// name from givenName and sn (or cn), the birthday from birthyear, birthmonth
// and birthday (or birthDate), homePhone, else mobile, as the home number,
// telephoneNumber as the business number, the first mail. A record without a
// name or a birthday is skipped with a note; a mailing list is passed over.
// False, with `error`, when the bytes are no LDIF.
bool ReadLdifInput(const InputBytes& input, ImportReading& reading, QString& error);

} // namespace natport
