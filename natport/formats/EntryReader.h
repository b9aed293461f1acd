#pragma once

#include "formats/ImportedEntry.h"

#include <QString>

namespace natport {

// A reader of one import format: it takes its lines from an ImportInput and
// hands on one entry at a time, so that an import holds one entry, not the
// whole input. What it leaves out or changes it tells its ImportReport as it
// meets it: skip() for an entry without a name or birthday, damaged() for a
// card or row that cannot be read (the reader then goes on with the next one).
class EntryReader
{
public:
    enum class Step {
        Entry,  // `entry` holds the next entry
        End,    // the input is over
        Failed, // the input cannot be read on; error() says why
    };

    virtual ~EntryReader() = default;
    virtual Step next(ImportedEntry& entry) = 0;
    // After Failed: "line 1: text outside a card", for "NAME: ...".
    QString error() const { return m_error; }

protected:
    Step fail(const QString& why)
    {
        m_error = why;
        return Step::Failed;
    }

private:
    QString m_error;
};

} // namespace natport
