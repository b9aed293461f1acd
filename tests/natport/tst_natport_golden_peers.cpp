// The vCard fixtures of golden/ read by two other readers, python's vobject
// and khard: every card they read must be in natport's import with the same
// names (in the form the data file stores them) and the same birthday. A
// reader that is not installed skips; so does a fixture of damaged cards,
// which each reader treats in its own way.

#include "FieldText.h"
#include "NatportRun.h"
#include "ProgramRunner.h"
#include "Transliteration.h"
#include "text/SignClusters.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using namespace natport;

namespace {

QDir GoldenDir()
{
    return QDir(QStringLiteral(KB_GOLDEN_DIR));
}

// A python 3 that has vobject, or empty.
QString PythonWithVobject()
{
    for (const QString& candidate :
         {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable("python3")}) {
        if (candidate.isEmpty())
            continue;
        const ProgramResult r =
            ProgramRunner(candidate, {"-c", "import vobject"}).timeout(60000).run();
        if (r.ended && r.status == 0)
            return candidate;
    }
    return {};
}

QByteArray Run(const QString& program, const QStringList& arguments, const QString& home)
{
    const ProgramResult r = ProgramRunner(program, arguments).home(home).run();
    if (!r.ended) {
        QTest::qFail(qPrintable(program + " did not end normally"), __FILE__, __LINE__);
        return {};
    }
    if (r.status != 0)
        QTest::qFail(r.err.constData(), __FILE__, __LINE__);
    return r.out;
}

// A name in the form an import stores it: a sign without a form there is one
// "?", or left out at the name's start or end; the rest in its nearest form.
QString Stored(const QString& name)
{
    return cp1252::nearestForm(
        SettleUnheldSigns(name.trimmed().normalized(QString::NormalizationForm_C)).text);
}

// "First Last|day|month|year" in the data file's form; year 0 when not known.
QString Key(const QString& first, const QString& last, int day, int month, int year)
{
    const QString name = (Stored(first) + u' ' + Stored(last)).simplified();
    return QStringLiteral("%1|%2|%3|%4").arg(name).arg(day).arg(month).arg(year);
}

// What natport's import of a fixture stores, as Key()s.
QStringList NatportKeys(const QString& fixture)
{
    DataFolder folder;
    const RunResult r = RunNatportOn({"import", "--format", "vcf", fixture});
    QStringList keys;
    if (!folder.exists("Birthday.bdy"))
        return keys;
    for (const BirthdayRecord& e : folder.readRecords("Birthday.bdy"))
        keys.append(Key(fieldtext::TrimmedField(e.FirstName), fieldtext::TrimmedField(e.LastName),
                        int(e.Day), int(e.Month), int(e.Year)));
    return keys;
}

bool ReadDate(const QString& text, int& day, int& month, int& year)
{
    static const QRegularExpression full("^(\\d{4})-?(\\d{2})-?(\\d{2})");
    static const QRegularExpression bare("^--(\\d{2})-?(\\d{2})");
    if (const auto m = full.match(text.trimmed()); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
        return true;
    }
    if (const auto m = bare.match(text.trimmed()); m.hasMatch()) {
        year = 0;
        month = m.captured(1).toInt();
        day = m.captured(2).toInt();
        return true;
    }
    return false;
}

// The cards vobject reads, as Key()s by natport's rule: N's family name is
// the last name, its given and additional names the first; FN split at its
// last blank when N is empty.
QStringList VobjectKeys(const QString& python, const QString& fixture, const QString& home)
{
    const QByteArray out = Run(python,
                               {"-c", R"(
import json, sys, vobject
text = open(sys.argv[1], 'rb').read().decode('utf-8', 'replace')
for card in vobject.readComponents(text, ignoreUnreadable=True):
    if 'bday' not in card.contents:
        continue
    bday = card.bday
    n = card.n.value if 'n' in card.contents else None
    print(json.dumps({
        'family': n.family if n else '', 'given': n.given if n else '',
        'additional': n.additional if n else '',
        'fn': card.fn.value if 'fn' in card.contents else '',
        'bday': bday.value,
        'omit': (bday.params.get('X-APPLE-OMIT-YEAR') or [''])[0]}))
)",
                                fixture},
                               home);
    QStringList keys;
    for (const QByteArray& line : out.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const auto text = [&](const char* key) {
            const QJsonValue v = o.value(QLatin1String(key));
            return v.isString() ? v.toString() : QString();
        };
        QString first = (text("given") + u' ' + text("additional")).trimmed();
        QString last = text("family").trimmed();
        if (first.isEmpty() && last.isEmpty()) {
            const QString fn = text("fn").simplified();
            const qsizetype blank = fn.lastIndexOf(u' ');
            first = blank < 0 ? fn : fn.left(blank);
            last = blank < 0 ? QString() : fn.mid(blank + 1);
        }
        int day = 0;
        int month = 0;
        int year = 0;
        if (!ReadDate(text("bday"), day, month, year))
            continue;
        if (!text("omit").isEmpty() && text("omit").toInt() == year)
            year = 0;
        keys.append(Key(first, last, day, month, year));
    }
    return keys;
}

// The cards khard reads, as Key()s of its display name ("first last"); khard
// shows a birthday without a year as 1900, and knows no X-APPLE-OMIT-YEAR, so
// the year is compared only where it is another.
QStringList KhardKeys(const QString& fixture, const QString& home)
{
    // khard wants one card a file, each with a UID.
    QDir().mkpath(home + "/book");
    QDir().mkpath(home + "/.config/khard");
    QFile conf(home + "/.config/khard/khard.conf");
    if (!conf.open(QIODevice::WriteOnly))
        return {};
    conf.write("[addressbooks]\n[[book]]\npath = " + QFile::encodeName(home) +
               "/book\n[general]\ndefault_action = list\n");
    conf.close();
    QFile in(fixture);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = in.readAll();
    int n = 0;
    qsizetype at = 0;
    while (true) {
        const qsizetype begin = all.indexOf("BEGIN:VCARD", at);
        if (begin < 0)
            break;
        qsizetype end = all.indexOf("END:VCARD", begin);
        end = end < 0 ? all.size() : end + 9;
        QByteArray card = all.mid(begin, end - begin) + "\r\n";
        card.insert(11, QStringLiteral("\r\nUID:fixture-%1").arg(++n).toLatin1());
        QFile out(QStringLiteral("%1/book/%2.vcf").arg(home).arg(n));
        if (out.open(QIODevice::WriteOnly))
            out.write(card);
        at = end;
    }
    const QByteArray out = Run(QStandardPaths::findExecutable("khard"),
                               {"--skip-unparsable", "birthdays", "--parsable"}, home);
    QStringList keys;
    for (const QString& line : QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'\t');
        const QStringList date = parts.value(0).split(u'.');
        if (parts.size() < 2 || date.size() != 3)
            continue;
        int year = date[0].toInt();
        if (year == 1900 || year == 1604)
            year = -1; // not compared
        keys.append(Key(parts[1], QString(), date[2].toInt(), date[1].toInt(), year));
    }
    return keys;
}

QStringList VcardFixtures()
{
    QStringList names;
    for (const QString& file : GoldenDir().entryList({"*.vcf"}, QDir::Files, QDir::Name)) {
        const QString name = file.chopped(4);
        // Damaged cards: each reader has its own way with them.
        if (GoldenDir().exists(name + ".expected-status"))
            continue;
        names.append(file);
    }
    return names;
}

} // namespace

class TestNatportGoldenPeers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void peersReadTheSame_data();
    void peersReadTheSame();
};

void TestNatportGoldenPeers::peersReadTheSame_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("peer");
    for (const QString& file : VcardFixtures()) {
        QTest::newRow(qPrintable(file + " vobject")) << file << "vobject";
        QTest::newRow(qPrintable(file + " khard")) << file << "khard";
    }
}

void TestNatportGoldenPeers::peersReadTheSame()
{
    QFETCH(QString, fixture);
    QFETCH(QString, peer);
    const QString path = GoldenDir().filePath(fixture);
    DataFolder folder;
    const QString home = folder.file("home");
    QDir().mkpath(home);
    QStringList theirs;
    if (peer == u"vobject") {
        const QString python = PythonWithVobject();
        if (python.isEmpty())
            QSKIP("python3 with vobject is not installed (scripts/setup.sh installs it)");
        if (fixture == u"joined-exports.vcf")
            QSKIP("vobject refuses a file whose END:VCARD runs on into the next BEGIN:VCARD "
                  "(\"VCARD component wasn't closed\")");
        theirs = VobjectKeys(python, path, home);
    } else {
        if (QStandardPaths::findExecutable("khard").isEmpty())
            QSKIP("khard is not installed (scripts/setup.sh installs it)");
        theirs = KhardKeys(path, home);
    }
    QStringList ours = NatportKeys(path);
    QVERIFY2(!ours.isEmpty(), qPrintable(fixture + " gives natport no entry"));
    // natport stores the readings of names that the data file has no form
    // for, where the peers show the names: there the birthdays are compared.
    if (fixture == u"japanese-readings.vcf") {
        const auto dates = [](QStringList keys) {
            for (QString& key : keys)
                key = key.mid(key.indexOf(u'|'));
            return keys;
        };
        theirs = dates(theirs);
        ours = dates(ours);
    }
    QStringList missing;
    for (const QString& key : theirs) {
        bool found = ours.contains(key);
        // khard's year is not compared where it stands for "none".
        if (!found && key.endsWith(u"|-1")) {
            const QString start = key.chopped(3);
            for (const QString& own : ours)
                found = found || own.left(own.lastIndexOf(u'|')) == start;
        }
        if (!found)
            missing.append(key);
    }
    if (fixture == u"android-21.vcf" && peer == u"vobject")
        QEXPECT_FAIL("",
                     "vobject ends a quoted-printable value at a soft line break in N "
                     "(\"J=C3=BCr=\" then \"gen\"), reading \"J\u00fcr\" for \"J\u00fcrgen\"",
                     Abort);
    if (fixture == u"business-phone-base64-agent.vcf" && peer == u"vobject")
        QEXPECT_FAIL(
            "", "vobject leaves a name in ENCODING=BASE64 or ENCODING=b as its base64 text", Abort);
    QVERIFY2(missing.isEmpty(), qPrintable(QString("%1 read %2; natport read %3")
                                               .arg(peer, missing.join(QStringLiteral(", ")),
                                                    ours.join(QStringLiteral(", ")))));
}

QTEST_GUILESS_MAIN(TestNatportGoldenPeers)
#include "tst_natport_golden_peers.moc"
