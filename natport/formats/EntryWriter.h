#pragma once

#include "BirthdayRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

namespace natport {

// An export format written one entry at a time, so that no more than one
// entry's text is held however long the data file is.
class EntryWriter
{
public:
    virtual ~EntryWriter() = default;

    // How many times the writer must see every entry, in file order, through
    // prepare() before it writes the first.
    virtual int preparationPasses() const { return 0; }
    virtual void prepare(int /*pass*/, const BirthdayRecord&) {}
    // The same for the entry as the data file holds it: RecordLength bytes,
    // looked at in place.
    virtual void prepare(int /*pass*/, QByteArrayView /*record*/) {}

    virtual QByteArray begin() { return {}; }
    // The text of entry `number` (from 1); `notes` gets a line for anything of
    // it that the format leaves out.
    virtual QByteArray entry(qint32 number, const BirthdayRecord& record, QStringList& notes) = 0;
    virtual QByteArray end() { return {}; }
};

} // namespace natport
