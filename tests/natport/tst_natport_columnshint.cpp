// The --columns option natport suggests for a header row it does not know:
// a field goes to a column only where the column's name or its values say
// it, and what is guessed or left unread is said.

#include "formats/CsvColumnsHint.h"

#include <QtTest>

using namespace natport;

namespace {

QList<QStringList> Rows(const QStringList& lines)
{
    QList<QStringList> rows;
    for (const QString& line : lines)
        rows.append(line.split(u';'));
    return rows;
}

} // namespace

class TestNatportColumnsHint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fieldsGoWhereNamesOrValuesSayThem_data();
    void fieldsGoWhereNamesOrValuesSayThem();
};

void TestNatportColumnsHint::fieldsGoWhereNamesOrValuesSayThem_data()
{
    QTest::addColumn<QString>("header"); // column names parted by ";"
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("guesses");
    QTest::addColumn<QStringList>("unread");

    // "nome" is in "Secondo nome" and "Cognome": neither is the first name,
    // and the middle name is no last name.
    QTest::newRow("middle name between the names")
        << "Nome;Secondo nome;Cognome;Data di nascita" << QStringList()
        << "--columns \"FirstName=Nome,LastName=Cognome,Birthday=Data di nascita\"" << QStringList()
        << QStringList{"Secondo nome"};
    QTest::newRow("middle name first")
        << "Middle Name;First Name;Surname;DOB" << QStringList()
        << "--columns \"FirstName=First Name,LastName=Surname,Birthday=DOB\"" << QStringList()
        << QStringList{"Middle Name"};
    QTest::newRow("German, French")
        << "Weitere Vornamen;Vorname;Nachname;Geburtstag" << QStringList()
        << "--columns \"FirstName=Vorname,LastName=Nachname,"
           "Birthday=Geburtstag\""
        << QStringList() << QStringList{"Weitere Vornamen"};
    QTest::newRow("nicknames, display and phonetic names are no names")
        << "Nickname;Display Name;Phonetic First Name;First Name;Last Name;Birthday"
        << QStringList()
        << "--columns \"FirstName=First Name,LastName=Last Name,Birthday=Birthday\""
        << QStringList() << QStringList{"Nickname", "Display Name", "Phonetic First Name"};
    // The home number's column, wherever it stands.
    QTest::newRow("plain phone before the home one")
        << "First Name;Last Name;Birthday;Phone;Home Phone;Mobile" << QStringList()
        << "--columns \"FirstName=First Name,LastName=Last Name,Birthday=Birthday,"
           "HomePhone=Home Phone\""
        << QStringList() << QStringList{"Phone", "Mobile"};
    QTest::newRow("office, then home, then a second home")
        << "Vorname;Nachname;Geburtsdatum;Telefon (dienstlich);Telefon privat 2;Telefon privat"
        << QStringList()
        << "--columns \"FirstName=Vorname,LastName=Nachname,Birthday=Geburtsdatum,"
           "HomePhone=Telefon privat,BusinessPhone=Telefon (dienstlich)\""
        << QStringList() << QStringList{"Telefon privat 2"};
    QTest::newRow("a mobile number only: a guess")
        << "First Name;Last Name;Birthday;Cellulare" << QStringList()
        << "--columns \"FirstName=First Name,LastName=Last Name,Birthday=Birthday,"
           "HomePhone=Cellulare\""
        << QStringList{"HomePhone=Cellulare (a mobile number, which the home field takes when "
                       "there is no home number)"}
        << QStringList();
    QTest::newRow("fax, pager and a phone type are no numbers")
        << "First Name;Last Name;Birthday;Fax;Pager;Phone 1 - Type;Telefax privat" << QStringList()
        << "--columns \"FirstName=First Name,LastName=Last Name,Birthday=Birthday\""
        << QStringList() << QStringList{"Fax", "Pager", "Phone 1 - Type", "Telefax privat"};
    // The first address that is no second one, never a mailing address.
    QTest::newRow("e-mail columns")
        << "Mailing Street;E-mail Display Name;Secondary Email;Email;Vorname;Geburtstag"
        << QStringList() << "--columns \"FirstName=Vorname,Birthday=Geburtstag,Email=Email\""
        << QStringList() << QStringList{"Mailing Street", "E-mail Display Name", "Secondary Email"};
    // What is of a birth but no birthday.
    QTest::newRow("place and name of birth, wedding anniversary")
        << "Vorname;Name;Geburtsort;Geburtsname;Anniversary;Date of Birth" << QStringList()
        << "--columns \"FirstName=Vorname,LastName=Name,Birthday=Date of Birth\""
        << QStringList{"LastName=Name (the last name beside \"Vorname\", as German lists have "
                       "it)"}
        << QStringList{"Geburtsort", "Geburtsname", "Anniversary"};
    QTest::newRow("Norwegian, Polish")
        << QString::fromUtf8("Fornavn;Nazwisko;Fødselsdato;Telefon służbowy;E-post")
        << QStringList()
        << QString::fromUtf8("--columns \"FirstName=Fornavn,LastName=Nazwisko,Birthday=Fødselsdato,"
                             "BusinessPhone=Telefon służbowy,Email=E-post\"")
        << QStringList() << QStringList();
    QTest::newRow("day, month and year columns")
        << "Prénom;Nom;Jour;Mois;Année" << QStringList()
        << QString::fromUtf8("--columns \"FirstName=Prénom,LastName=Nom,Day=Jour,Month=Mois,"
                             "Year=Année\"")
        << QStringList() << QStringList();
    QTest::newRow("birth year, month and day")
        << "Given;Family;Birth Year;Birth Month;Birth Day" << QStringList()
        << "--columns \"FirstName=Given,LastName=Family,"
           "Day=Birth Day,Month=Birth Month,Year=Birth "
           "Year\""
        << QStringList() << QStringList();
    // A name the values contradict is not taken.
    QTest::newRow("a birthday column of e-mail addresses")
        << "First Name;Last Name;Date of Birth;Notes"
        << QStringList{"Ann;Lee;ann@example.org;", "Bo;Ek;bo@example.org;"}
        << "--columns \"FirstName=First Name,LastName=Last Name,Birthday=COLUMN\"" << QStringList()
        << QStringList{"Date of Birth", "Notes"};
    QTest::newRow("an e-mail column of dates")
        << "First Name;Last Name;DOB;E-mail Address" << QStringList{"Ann;Lee;1970-12-20;1970-12-20"}
        << "--columns \"FirstName=First Name,LastName=Last Name,Birthday=DOB\"" << QStringList()
        << QStringList{"E-mail Address"};
    // Under --columns a column of natport's own name is read as its field,
    // whatever it holds: the option says so rather than call it unread.
    QTest::newRow("natport's own name, values against it")
        << "First Name;Last Name;DOB;Email" << QStringList{"Ann;Lee;1970-12-20;1970-12-20"}
        << "--columns \"FirstName=First Name,LastName=Last Name,Birthday=DOB,Email=Email\""
        << QStringList() << QStringList();
    // A name twice cannot be told apart in the option: the first is named.
    QTest::newRow("a name twice")
        << "Vorname;Nachname;Telefon;telefon;Geburtstag" << QStringList{"A;B;;030 123;1.1.1970"}
        << "--columns \"FirstName=Vorname,LastName=Nachname,Birthday=Geburtstag,"
           "HomePhone=Telefon\""
        << QStringList{"HomePhone=Telefon (a number its name gives no place for)"}
        << QStringList{"telefon"};
    // Printed in double quotes for a shell: a name the shell would read
    // otherwise ($, `, \) is not named, so the option never reads another.
    QTest::newRow("a name a shell would change")
        << "Vorname;Nachname;Telefon $privat;Geburtstag" << QStringList{"A;B;030 123;1.1.1970"}
        << "--columns \"FirstName=Vorname,LastName=Nachname,Birthday=Geburtstag\"" << QStringList()
        << QStringList{"Telefon $privat"};
    // Values alone: one column of dates, and no postal codes, ids or times.
    QTest::newRow("values say the birthday and the number")
        << "Vorname;Nachname;Datum;PLZ;Kundennummer;Notiz;Erstellt"
        << QStringList{"Ann;Lee;20.12.1970;010115;0012345678;030 1234567;2020-01-01",
                       "Bo;Ek;;80331;0012345679;;2021-02-02"}
        << "--columns \"FirstName=Vorname,LastName=Nachname,Birthday=Datum,HomePhone=Notiz\""
        << QStringList{"Birthday=Datum (its values are dates)",
                       "HomePhone=Notiz (its values are telephone numbers)"}
        << QStringList{"PLZ", "Kundennummer", "Erstellt"};
    QTest::newRow("two columns of dates: neither")
        << "First Name;Last Name;Date 1;Date 2" << QStringList{"Ann;Lee;1970-12-20;2001-05-05"}
        << "--columns \"FirstName=First Name,LastName=Last Name,Birthday=COLUMN\"" << QStringList()
        << QStringList{"Date 1", "Date 2"};
    QTest::newRow("a place alone, with numbers")
        << "First;Last;Birthday;Home;Work;Home City"
        << QStringList{"Ann;Lee;1970-12-20;(217) 555-0143;217-555-0190;Springfield"}
        << "--columns \"FirstName=First,LastName=Last,Birthday=Birthday,HomePhone=Home,"
           "BusinessPhone=Work\""
        << QStringList{"HomePhone=Home (its name says home and its values are telephone "
                       "numbers)",
                       "BusinessPhone=Work (its name says work and its values are telephone "
                       "numbers)"}
        << QStringList{"Home City"};
    // A header that says nothing: a template of every column, with what the
    // values say.
    QTest::newRow("names that say nothing")
        << "Spalte A;Spalte B;Spalte C;Spalte D"
        << QStringList{"Anna;Berg;12.05.1980;anna@example.de"}
        << "--columns \"FIELD=Spalte A,FIELD=Spalte B,Birthday=Spalte C,Email=Spalte D\""
        << QStringList{"Birthday=Spalte C (its values are dates)",
                       "Email=Spalte D (its values are e-mail addresses)"}
        << QStringList();
    QTest::newRow("names that say nothing, no rows")
        << "A;B" << QStringList() << "--columns \"FIELD=A,FIELD=B\"" << QStringList()
        << QStringList();
    QString wide;
    QString wideOption = "--columns \"";
    QStringList wideUnread;
    for (int i = 1; i <= 45; ++i) {
        wide += QString("%1c%2").arg(i == 1 ? "" : ";").arg(i);
        if (i <= 40)
            wideOption += QString("%1FIELD=c%2").arg(i == 1 ? "" : ",").arg(i);
        else
            wideUnread.append(QString("c%1").arg(i));
    }
    QTest::newRow("names that say nothing, a wide header")
        << wide + ";Data" << QStringList{QString(45, u';') + "1970-12-20"}
        << wideOption + ",Birthday=Data\"" << QStringList{"Birthday=Data (its values are dates)"}
        << wideUnread;
    // A name the option cannot hold is left out of it.
    QTest::newRow("a comma in a name") << "Name, first;Last Name;Geburtstag" << QStringList()
                                       << "--columns \"LastName=Last Name,Birthday=Geburtstag\""
                                       << QStringList() << QStringList{"Name, first"};
}

void TestNatportColumnsHint::fieldsGoWhereNamesOrValuesSayThem()
{
    QFETCH(QString, header);
    QFETCH(QStringList, rows);
    const CsvColumnsHint hint = ColumnsHintFor(header.split(u';'), Rows(rows));
    QTEST(hint.option, "option");
    QTEST(hint.guesses, "guesses");
    QTEST(hint.unread, "unread");
    QCOMPARE(hint.isTemplate, hint.option.contains("FIELD="));
}

QTEST_GUILESS_MAIN(TestNatportColumnsHint)
#include "tst_natport_columnshint.moc"
