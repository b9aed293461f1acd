#pragma once

#include "formats/EntryReader.h"
#include "formats/ImportInput.h"
#include "formats/ImportReport.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace natport {

// One record of an LDIF file (RFC 2849): its attributes in file order, names
// in lower case without their options ("cn;lang-de" is "cn"), values as the
// bytes they stand for (base64 "::" values decoded).
struct LdifAttribute
{
    QByteArray name;
    QByteArray value;
    int line = 0;
};

struct LdifRecord
{
    int line = 0; // where its first line is, from 1
    QList<LdifAttribute> attributes;
    QStringList spoiled; // "line N: why; it is left out" for each value not read
    const LdifAttribute* first(const QByteArray& name) const;
    QList<QByteArray> all(const QByteArray& name) const;
};

// Reads LDIF records from lines given one at a time (without their line
// ends): a line that begins with a blank continues the one before, "#"
// lines are comments, an empty line ends a record, and so does a "dn:" line,
// which begins the next; "version: 1" may come first. Holds one record at a
// time.
class LdifRecords
{
public:
    // The next line; `cut` when it was longer than the input reads of one.
    using NextLine = std::function<bool(QByteArray& line, bool& cut)>;
    explicit LdifRecords(NextLine nextLine) : m_nextLine(std::move(nextLine)) {}

    // The next record; false at the end, or when the text is no LDIF, which
    // `error()` then says. A line in a record that is no attribute spoils
    // only that record: `damaged` says where and why, and the record is
    // passed over (what it holds is not kept). A line cut or longer than
    // ImportInput::MaxLine once unfolded (a photo) is left out alone, and of
    // a record of more than MaxLines lines only the names and the birthday
    // are kept from there on (at most MaxNameLines of them); `spoiled` names
    // what was left out.
    bool next(LdifRecord& record, QString& damaged);
    const QString& error() const { return m_error; }
    static constexpr qsizetype MaxLines = 1000;
    static constexpr qsizetype MaxNameLines = 16;

private:
    // A line of a record with the lines that continue it joined on, and the
    // number of its first line.
    struct Logical
    {
        QByteArray text;
        int number = 0;
        bool tooLong = false; // the rest of it was passed over
    };
    bool line(QByteArray& text, int& number, bool& cut);
    // The logical lines of the next record, up to the empty line or the
    // "dn:" that ends it; `firstBeyond` is the first line past MaxLines.
    // False when the text is no LDIF.
    bool gather(QList<Logical>& lines, int& firstBeyond);
    // One logical line into `record`: an attribute, a line of `spoiled`, or
    // `damaged` when it is no attribute.
    static void readAttribute(const Logical& line, LdifRecord& record, QString& damaged);

    NextLine m_nextLine;
    int m_lineNumber = 0;
    bool m_started = false;
    QByteArray m_held; // the dn: line that ended the record before
    int m_heldNumber = 0;
    bool m_heldCut = false;
    bool m_haveHeld = false;
    QString m_error;
};

struct ImportOptions;

// The reader of the LDIF that Thunderbird and Evolution export: the name from
// givenName and sn (or cn), the birthday from birthyear, birthmonth and
// birthday (or birthDate), homePhone, mobile and telephoneNumber (the
// business number) as PhoneChoice has them, the first mail. Values are UTF-8
// unless --encoding says otherwise. A record without a name or a birthday is
// skipped, a damaged one skipped as damaged; a mailing list is passed over.
// It fails when the input is no LDIF.
std::unique_ptr<EntryReader> MakeLdifReader(ImportInput& input, const ImportOptions& options,
                                            ImportReport& report);

} // namespace natport
