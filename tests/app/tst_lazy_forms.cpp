// The windows a user has not opened are made on first use: start-up makes
// none of them, an accessor makes its window once and gives every caller
// that same window with its state, a window made late is translated and
// wired as one made early, and destroyForms deletes only what was made.

#include <QtTest>

#include <QApplication>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>

#include "app/forms.h"
#include "base/app_paths.h"
#include "base/language_texts.h"
#include "clock/clock_window.h"
#include "data/reminder_engine.h"
#include "fixture_db.h"
#include "lazy_forms.h"
#include "recording_dialogs.h"
#include "ui/app_commands.h"
#include "ui/application_forms.h"
#include "ui/languages.h"
#include "widget_child.h"

using namespace ostrel;
using ostrel::testing::LazyFormCase;
using ostrel::testing::lazyFormCases;

namespace {

const LazyFormCase& caseNamed(const QString& name) {
    for (const LazyFormCase& c : lazyFormCases())
        if (name == QLatin1String(c.objectName)) return c;
    qFatal("no such window");
}

bool registered(QWidget* w) {
    const std::vector<QWidget*>& forms = applicationForms();
    return std::find(forms.begin(), forms.end(), w) != forms.end();
}

bool hasShortcut(QWidget* w, const QKeySequence& keys) {
    for (QShortcut* s : w->findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly))
        if (s->key() == keys) return true;
    return false;
}

}  // namespace

class TestLazyForms : public QObject {
    Q_OBJECT
    std::unique_ptr<ostrel::testing::TempDir> dir;
    std::unique_ptr<ostrel::testing::RecordingDialogs> dialogs;

private slots:
    void init() {
        // The program's folder: the database, the skin and the language files.
        dir = std::make_unique<ostrel::testing::TempDir>("ostrel lazy");
        ostrel::testing::createOrganizerDatabase(dir->path() / "Tamo.qdb");
        const QString folder = QString::fromStdString(dir->path().string());
        QDir().mkpath(folder + QStringLiteral("/Languages"));
        for (const char* language : {"English", "Russian"})
            QVERIFY(QFile::copy(QStringLiteral(OSTREL_SOURCE_DIR "/Languages/%1.lng").arg(QLatin1String(language)),
                                folder + QStringLiteral("/Languages/%1.lng").arg(QLatin1String(language))));
        QDir().mkpath(folder + QStringLiteral("/skins"));
        QVERIFY(QFile::copy(QStringLiteral(OSTREL_SOURCE_DIR "/skins/ostrel.skn"),
                            folder + QStringLiteral("/skins/ostrel.skn")));
        setExeDirForTesting(folder);
        qputenv("XDG_CONFIG_HOME", (folder + QStringLiteral("/config")).toLocal8Bit());
        QFile settingsFile(settingsFilePath());
        QVERIFY(settingsFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settingsFile.write("[General]\nProgramView=3\nLanguage=English\n[Clock]\nLeft=500\nTop=400\n");
        settingsFile.close();
        SetCurrentLanguage(QStringLiteral("English"));
        dialogs = std::make_unique<ostrel::testing::RecordingDialogs>();
    }
    void cleanup() {
        destroyForms();
        SetCurrentLanguage(QStringLiteral("English"));
        dialogs.reset();
        setExeDirForTesting(QString());
        dir.reset();
    }

    // The clock, the data module and the reminder engine are made at
    // start-up, with the start-up pass and the language read; no other
    // window is, and nothing outside the program asked for one.
    void startUpMakesNoneOfTheWindows() {
        createForms();
        LoadLanguageSetting(true);
        reminderEngine->InitReminders();
        frmClock->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmClock));
        QCoreApplication::processEvents();
        for (const LazyFormCase& c : lazyFormCases())
            QVERIFY2(!madeForm(c.kind), c.objectName);
        QCOMPARE(applicationForms(), std::vector<QWidget*>{frmClock});
    }

    // Asked twice: the same window, with what the user left in it; the
    // windows it needs are made with it; it is one of the application's
    // windows (the language switch reaches it) and has Ctrl+F.
    void askingTwiceGivesTheSameWindow_data() {
        QTest::addColumn<QString>("window");
        for (const LazyFormCase& c : lazyFormCases()) QTest::newRow(c.objectName) << QString::fromLatin1(c.objectName);
    }
    void askingTwiceGivesTheSameWindow() {
        QFETCH(QString, window);
        const LazyFormCase& c = caseNamed(window);
        createForms();
        QVERIFY(!madeForm(c.kind));
        QWidget* first = c.accessor();
        QVERIFY(first);
        QCOMPARE(first->objectName(), window);
        QCOMPARE(madeForm(c.kind), first);
        for (LazyForm need : c.needs) QVERIFY(madeForm(need));
        // Settings: not one of the application's windows (it translates
        // itself when the language is switched in it).
        QCOMPARE(registered(first), c.kind != LazyForm::Settings);
        QVERIFY(hasShortcut(first, QKeySequence(Qt::CTRL | Qt::Key_F)));
        // State the user leaves behind: where the window was, a text typed.
        first->move(123, 145);
        QLineEdit* edit = nullptr;
        for (QLineEdit* e : first->findChildren<QLineEdit*>())
            if (!edit && !qobject_cast<QAbstractSpinBox*>(e->parent()) && !qobject_cast<QComboBox*>(e->parent())) edit = e;
        if (edit) edit->setText(QStringLiteral("kept"));
        const std::size_t count = applicationForms().size();
        QWidget* second = c.accessor();
        QCOMPARE(second, first);
        QCOMPARE(second->pos(), QPoint(123, 145));
        if (edit) QCOMPARE(edit->text(), QStringLiteral("kept"));
        QCOMPARE(applicationForms().size(), count);
        // Nothing outside the table was made with it.
        for (const LazyFormCase& other : lazyFormCases())
            if (other.kind != c.kind && std::find(c.needs.begin(), c.needs.end(), other.kind) == c.needs.end())
                QVERIFY2(!madeForm(other.kind), other.objectName);
    }

    // The commands make the window they open.
    void commandsMakeTheirWindows() {
        createForms();
        runCommand(AppCommand::ShowToDoList);
        QVERIFY(madeForm(LazyForm::ToDoList) && madeForm(LazyForm::ToDoList)->isVisible());
        QVERIFY(!madeForm(LazyForm::Schedule));
        runCommand(AppCommand::ShowSchedule);
        QVERIFY(madeForm(LazyForm::Schedule) && madeForm(LazyForm::Schedule)->isVisible());
        openItem(AppItem::Contact, 1);
        QVERIFY(madeForm(LazyForm::ViewPerson));
        QVERIFY(!madeForm(LazyForm::AddressBook));
    }

    // The notes file is read by the pocket book: a damaged one is told when
    // the pocket book is first opened, not at start-up, and kept aside then.
    void damagedNotesAreToldWhenThePocketBookOpens() {
        {
            QFile notes(notesFilePath());
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("just some text\n");
        }
        createForms();
        LoadLanguageSetting(true);
        reminderEngine->InitReminders();
        QCoreApplication::processEvents();
        QVERIFY(dialogs->messages.empty());
        QVERIFY(QFile::exists(notesFilePath()));
        runCommand(AppCommand::ShowPocketBook);
        QCOMPARE(dialogs->messages.size(), std::size_t(1));
        QVERIFY(dialogs->messages.at(0).text.startsWith(QStringLiteral("The notes file could not be read")));
        runCommand(AppCommand::ShowPocketBook);
        QCOMPARE(dialogs->messages.size(), std::size_t(1));
    }

    // Hovering over the clock opens the day panel: the first time it
    // makes it.
    void hoverMakesTheDayPanel() {
        createForms();
        frmClock->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmClock));
        QVERIFY(!madeForm(LazyForm::DayInfo));
        frmClock->tmrDayInfoShowTimer();
        QVERIFY(madeForm(LazyForm::DayInfo));
        QVERIFY(madeForm(LazyForm::DayInfo)->isVisible());
    }

    // A window made after a language switch shows the new language, as
    // one made before the switch does.
    void aWindowMadeAfterALanguageSwitchShowsTheNewLanguage() {
        createForms();
        LoadLanguageSetting(true);
        QWidget* early = frmSchedule();
        const QString englishList = frmToDoList()->windowTitle();
        delete madeForm(LazyForm::ToDoList);
        QVERIFY(!madeForm(LazyForm::ToDoList));
        SetCurrentLanguage(QStringLiteral("Russian"));
        TranslateAllForms();
        QCOMPARE(early->windowTitle(), QStringLiteral("Расписание"));
        QWidget* late = frmToDoList();
        QCOMPARE(late->windowTitle(), QStringLiteral("Список задач"));
        QVERIFY(late->windowTitle() != englishList);
        QCOMPARE(frmSettings()->windowTitle(), QStringLiteral("Настройки"));
    }

    // destroyForms deletes the windows that were made, and makes none on
    // the way out; afterwards no accessor makes one.
    void destroyDeletesOnlyWhatWasMade() {
        createForms();
        QPointer<QWidget> list = frmToDoList();
        QPointer<QWidget> settings = frmSettings();
        destroyForms();
        QVERIFY(!list);
        QVERIFY(!settings);
        QVERIFY(applicationForms().empty());
        for (const LazyFormCase& c : lazyFormCases()) {
            QVERIFY2(!c.accessor(), c.objectName);
            QVERIFY2(!madeForm(c.kind), c.objectName);
        }
    }
};

QTEST_MAIN(TestLazyForms)
#include "tst_lazy_forms.moc"
