#pragma once

#include <QString>

#include <functional>

namespace natport {

// What an import tells the user while it reads, and what it counts for its
// last line. Every reader reports through one of these, so that a vCard card
// and a CSV row that are left out are told and counted alike. Lines go to
// the sink at once: nothing grows with the input.
class ImportReport
{
public:
    using Sink = std::function<void(const QString& line)>;
    explicit ImportReport(Sink sink) : m_sink(std::move(sink)) {}

    // Something read that was changed or not taken as it was.
    void note(const QString& line) { m_sink(line); }
    // An entry left out for what it holds ("... skipped: it has no birthday").
    void skip(const QString& line)
    {
        ++m_skipped;
        m_sink(line);
    }
    // A card or row left out because it could not be read at all ("line 12:
    // card 3 skipped as damaged: ..."). The import's exit status then says so.
    void damaged(const QString& line)
    {
        if (m_damaged++ == 0)
            m_firstDamage = line;
        m_sink(line);
    }
    // A value left out because its bytes are no text in the character set
    // it was named to be in (by the file or by --encoding): the entry is
    // imported without it, and the import's exit status says that something
    // could not be read.
    void spoiled(const QString& line)
    {
        ++m_spoiled;
        m_sink(line);
    }
    // A telephone number or e-mail address of an entry that is imported
    // without it.
    void leftOut(const QString& line)
    {
        ++m_leftOut;
        m_sink(line);
    }
    // An e-mail address of an entry that is imported without it.
    void leftOutEmail(const QString& line)
    {
        ++m_leftOutEmails;
        m_sink(line);
    }
    // A value whose bytes are not UTF-8 but plainly single-byte text, read as
    // Windows-1252; counted for one line at the end, where `where` ("line 7")
    // of the first is named.
    void readAsWindows1252(const QString& where)
    {
        if (m_windows1252++ == 0)
            m_firstWindows1252 = where;
    }

    int skipped() const { return m_skipped; }
    int damagedCount() const { return m_damaged; }
    int leftOutCount() const { return m_leftOut; }
    int leftOutEmailCount() const { return m_leftOutEmails; }
    int spoiledCount() const { return m_spoiled; }
    QString firstDamage() const { return m_firstDamage; }
    int windows1252Count() const { return m_windows1252; }
    QString firstWindows1252() const { return m_firstWindows1252; }

private:
    Sink m_sink;
    int m_skipped = 0;
    int m_damaged = 0;
    int m_leftOut = 0;
    int m_leftOutEmails = 0;
    int m_spoiled = 0;
    int m_windows1252 = 0;
    QString m_firstDamage;
    QString m_firstWindows1252;
};

} // namespace natport
