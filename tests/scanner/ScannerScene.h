#pragma once

#include "BirthdayRecord.h"
#include "DataFolder.h"
#include "Mainform.h"
#include "TestDoubles.h"

#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <memory>

// The offscreen platform warns at every raise() of a window; the programs
// raise their windows as they should.
inline void QuietOffscreenRaise()
{
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (message != "This plugin does not support raise()")
                previous(type, context, message);
        });
}

// Records how a window was shown: every Show event and every window state it
// took.
class WindowWatch : public QObject
{
public:
    explicit WindowWatch(QWidget* window) { window->installEventFilter(this); }
    int shows = 0;
    QList<Qt::WindowStates> states;

    bool everNormal() const
    {
        for (Qt::WindowStates s : states) {
            if (!(s & Qt::WindowMinimized))
                return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        if (event->type() == QEvent::WindowStateChange)
            states.append(static_cast<QWidget*>(watched)->windowState());
        return false;
    }
};

// One start of Natwatch: the doubles, a folder that the test starts in, and
// beneath it the program's own folder ("prog"), which holds the data file.
class ScannerScene
{
public:
    ScannerScene()
    {
        QDir(folder.path()).mkdir("prog");
        programFolder = folder.file("prog");
        desktop::installProgramFolder(programFolder);
    }
    ~ScannerScene() { desktop::installProgramFolder({}); }

    QString dataFile() const { return programFolder + "/Birthday.bdy"; }
    void writeData(const QByteArray& bytes) const { folder.write("prog/Birthday.bdy", bytes); }
    void writeRecords(const QList<BirthdayRecord>& records) const
    {
        folder.writeRecords("prog/Birthday.bdy", records);
    }

    // Creates the window and runs its start-up.
    natwatch::Mainform& start()
    {
        form = std::make_unique<natwatch::Mainform>(calls);
        watch = std::make_unique<WindowWatch>(form.get());
        form->Load();
        return *form;
    }

    template <typename T = QLabel> T* control(const char* name) const
    {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    QString text(const char* name) const { return control(name)->text(); }
    QPushButton* nextButton() const { return control<QPushButton>("NextButton"); }
    QPushButton* aboutButton() const { return control<QPushButton>("AboutButton"); }

    // The five texts of the entry on show, in the order of the labels' table.
    QStringList shownTexts() const
    {
        return {text("NameLabel"), text("HomePhoneLabel"), text("BusiPhoneLabel"),
                text("EmailLabel"), text("WishLabel")};
    }

    bool ended() const { return doubles.end.ended; }

    TestDoubles doubles;
    DataFolder folder;
    QString programFolder;
    FaultyFileCalls calls;
    std::unique_ptr<natwatch::Mainform> form;
    std::unique_ptr<WindowWatch> watch;
};

// The texts a match of `r` shows, built by hand from the rules.
inline QStringList ExpectedTexts(const QString& first, const QString& last, const QString& home,
                                 const QString& business, const QString& email)
{
    return {"That means " + first + " " + last + "'s Birthday today !!!",
            "So call him/her at Home @   " + home + " ,",
            "or at his/her Office @   " + business + " .",
            "Or E-mail him/her @   <" + email + ">  .", "And wish a very Happy Birthday !! "};
}
