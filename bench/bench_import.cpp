// natport import's peak memory and time on large inputs: a generated vCard
// file and a Google Contacts CSV of 50,000 contacts each (about 40 MB of
// vCard, as phones write it: a note and a small photo per card), and the
// same vCard file twice as long, to show that the peak does not grow with
// the input. Goal: a peak under 64 MiB whatever the input's size (the
// duplicate guard adds a small table per entry kept). Prints its
// figures; asserts nothing.

#include "ChildRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QString Natport()
{
    return QStringLiteral(KB_NATPORT);
}

QByteArray Photo()
{
    // About 600 bytes of base64, folded at 75 as a phone writes it.
    QByteArray base64 = QByteArray(450, 'x').toBase64();
    QByteArray out = "PHOTO;ENCODING=b;TYPE=JPEG:";
    for (qsizetype at = 0; at < base64.size(); at += 74)
        out += (at == 0 ? "" : " ") + base64.mid(at, 74) + "\r\n";
    return out;
}

// Each generator writes its input to `file` card by card: the benchmark holds
// no copy, which a child started from it would otherwise count as its own.
qint64 VCards(QFile& file, int contacts)
{
    const QByteArray photo = Photo();
    qint64 written = 0;
    for (int i = 0; i < contacts; ++i) {
        QByteArray text;
        const QByteArray n = QByteArray::number(i);
        text += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person" + n + ";J\xc3\xbcrgen" + n +
                ";;;\r\nFN:J\xc3\xbcrgen" + n + " Person" + n + "\r\nBDAY:19" +
                QByteArray::number(50 + i % 50) + "-" +
                QByteArray::number(1 + i % 12).rightJustified(2, '0') + "-" +
                QByteArray::number(1 + i % 28).rightJustified(2, '0') +
                "\r\nTEL;TYPE=HOME,VOICE:+49 30 " + n + "\r\nTEL;TYPE=CELL:+49 171 " + n +
                "\r\nEMAIL;TYPE=INTERNET:p" + n + "@example.org\r\nNOTE:Met at the conference in " +
                n + "\\, remember the birthday\r\n" + photo + "END:VCARD\r\n";
        written += file.write(text);
    }
    return written;
}

qint64 GoogleCsv(QFile& file, int contacts)
{
    qint64 written = file.write("Name,Given Name,Additional Name,Family Name,Birthday,Notes,"
                                "E-mail 1 - Type,E-mail 1 - Value,Phone 1 - Type,Phone 1 - Value,"
                                "Phone 2 - Type,Phone 2 - Value\r\n");
    for (int i = 0; i < contacts; ++i) {
        const QByteArray n = QByteArray::number(i);
        written += file.write("J\xc3\xbcrgen" + n + " Person" + n + ",J\xc3\xbcrgen" + n +
                              ",,Person" + n + ",19" + QByteArray::number(50 + i % 50) + "-" +
                              QByteArray::number(1 + i % 12).rightJustified(2, '0') + "-" +
                              QByteArray::number(1 + i % 28).rightJustified(2, '0') +
                              ",\"Met at the conference, remember\",* Home,p" + n +
                              "@example.org,Home,+49 30 " + n + ",Mobile,+49 171 " + n + "\r\n");
    }
    return written;
}

void Measure(const char* label, const QString& format, qint64 (*generate)(QFile&, int),
             int contacts, const QStringList& more = {})
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("in.") + format;
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write the input");
    const qint64 size = generate(f, contacts);
    f.close();
    const bench::ChildResult r = bench::RunChild(
        Natport(), QStringList{"import", "--format", format, name, "--file", "Birthday.bdy"} + more,
        dir.path());
    if (r.status != 0)
        qFatal("natport import %s ended with %d", label, r.status);
    std::printf("  %-34s %6.1f MB input  peak %6.1f MiB  %7.0f ms%s\n", label, double(size) / 1e6,
                r.peakKiB / 1024.0, r.ms, r.peakKiB < 64 * 1024 ? "" : "  OVER THE 64 MiB GOAL");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int contacts = 50000;
    std::printf("natport import, peak memory (goal under 64 MiB for any input):\n");
    Measure("vCard, 50,000 contacts", QStringLiteral("vcf"), VCards, contacts);
    Measure("vCard, 200,000 contacts", QStringLiteral("vcf"), VCards, 4 * contacts);
    // Without the duplicate guard, whose table grows by some 60 bytes an entry.
    Measure("vCard, 200,000, --keep-duplicates", QStringLiteral("vcf"), VCards, 4 * contacts,
            {QStringLiteral("--keep-duplicates")});
    Measure("Google CSV, 50,000 contacts", QStringLiteral("csv"), GoogleCsv, contacts);
    Measure("Google CSV, 200,000 contacts", QStringLiteral("csv"), GoogleCsv, 4 * contacts);
    return 0;
}
