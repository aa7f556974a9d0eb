// Birthdays of the address book reminded by the reminder engine, with a
// fake clock: the reminder's window across leap years and advances, the
// title with the age, the answers (kept without a ToDo row and across a
// restart), and a changed or deleted birthday followed at once.

#include <QtTest>

#include "core/data/period.h"
#include "core/data/sql/query.h"
#include "data/contact_store.h"
#include "data/data_module.h"
#include "data/reminder_engine.h"
#include "dates.h"
#include "fake_clock.h"
#include "fixture_db.h"

using namespace ostrel;
using ostrel::testing::at;
using ostrel::testing::ScopedFakeClock;
using ostrel::testing::TempDir;

namespace {

struct Shown {
    TTaskParams params;
    QString caption;
};

}  // namespace

class TestBirthdayReminders : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<ReminderEngine> engine;
    std::vector<Shown> shown;
    int advance = 1;

    void start(const QString& answers = {}) {
        engine.reset();
        dm = std::make_unique<TDataModule1>(QString::fromStdString((dir->path() / "Tamo.qdb").string()));
        engine = std::make_unique<ReminderEngine>(dm->connTAMO, dm->tasks(), dm->holidays());
        engine->followBirthdays(dm->contacts(), [this] { return advance; });
        engine->setBirthdayAnswers(answers);
        QObject::connect(engine.get(), &ReminderEngine::reminderDue, engine.get(),
                         [this](const TTaskParams& p, const QString& caption) {
                             shown.push_back({p, caption});
                         });
    }
    std::int64_t addContact(const QString& first, const QString& last, DateTime birth) {
        ContactRow c;
        c.FirstName = first;
        c.LastName = last;
        c.Birthday = birth;
        return dm->contacts().insertContact(c);
    }
    std::int64_t toDoRows() {
        sql::Query q(dm->connTAMO);
        q.add("SELECT COUNT(*) AS N FROM ToDo");
        q.open();
        return q.asInteger("N");
    }

private slots:
    void init() {
        dir = std::make_unique<TempDir>("ostrel birthday test");
        ostrel::testing::createOrganizerDatabase(dir->path() / "Tamo.qdb");
        shown.clear();
        advance = 1;
        start();
    }
    void cleanup() {
        engine.reset();
        dm.reset();
        dir.reset();
    }

    // Whether the start-up pass at `now` reminds of the birthday, for which
    // date, with which title; when not, the gate waits for the window's
    // start.
    void reminderWindow_data() {
        QTest::addColumn<DateTime>("birth");
        QTest::addColumn<int>("days");  // BirthdayDays
        QTest::addColumn<DateTime>("now");
        QTest::addColumn<DateTime>("birthday");  // the date reminded of; 0: none shown
        QTest::addColumn<QString>("title");
        QTest::addColumn<DateTime>("gate");  // when none shown: the next reminder time
        const DateTime leapBorn = at(2000, 2, 29);
        QTest::newRow("29 Feb, common year: on 28 Feb, reminded from the 27th")
            << leapBorn << 1 << at(2027, 2, 27, 8) << at(2027, 2, 28) << QStringLiteral("Ann Smith (27)") << 0.0;
        QTest::newRow("29 Feb, common year: the evening before the window")
            << leapBorn << 1 << at(2027, 2, 26, 23, 59) << 0.0 << QString() << at(2027, 2, 27);
        QTest::newRow("29 Feb, leap year: reminded from the 28th")
            << leapBorn << 1 << at(2028, 2, 28, 0, 0, 30) << at(2028, 2, 29) << QStringLiteral("Ann Smith (28)") << 0.0;
        QTest::newRow("29 Feb, leap year: on the day itself")
            << leapBorn << 1 << at(2028, 2, 29, 22) << at(2028, 2, 29) << QStringLiteral("Ann Smith (28)") << 0.0;
        QTest::newRow("29 Feb, leap year: 1 March is past it")
            << leapBorn << 1 << at(2028, 3, 1, 9) << 0.0 << QString() << at(2029, 2, 27);
        QTest::newRow("advance 0: never") << at(1990, 5, 10) << 0 << at(2027, 5, 10, 10) << 0.0 << QString() << 0.0;
        QTest::newRow("advance 1: on the birthday") << at(1990, 5, 10) << 1 << at(2027, 5, 10, 23, 59)
                                                    << at(2027, 5, 10) << QStringLiteral("Ann Smith (37)") << 0.0;
        QTest::newRow("advance 7: the first day of the window")
            << at(1990, 5, 10) << 7 << at(2027, 5, 3, 0, 0, 30) << at(2027, 5, 10) << QStringLiteral("Ann Smith (37)")
            << 0.0;
        QTest::newRow("advance 7: the day before the window")
            << at(1990, 5, 10) << 7 << at(2027, 5, 2, 23) << 0.0 << QString() << at(2027, 5, 3);
        QTest::newRow("advance 2 across the new year")
            << at(1990, 1, 1) << 2 << at(2027, 12, 30, 12) << at(2028, 1, 1) << QStringLiteral("Ann Smith (38)") << 0.0;
        QTest::newRow("born tomorrow: age 0") << at(2027, 5, 11, 14, 30) << 1 << at(2027, 5, 10, 9) << at(2027, 5, 11)
                                              << QStringLiteral("Ann Smith (0)") << 0.0;
    }
    void reminderWindow() {
        QFETCH(DateTime, birth);
        QFETCH(int, days);
        QFETCH(DateTime, now);
        QFETCH(DateTime, birthday);
        QFETCH(QString, title);
        QFETCH(DateTime, gate);
        ScopedFakeClock clock(now);
        advance = days;
        const std::int64_t id = addContact(QStringLiteral("Ann"), QStringLiteral("Smith"), birth);
        engine->InitReminders();
        if (birthday == 0.0) {
            QCOMPARE(shown.size(), std::size_t(0));
            QCOMPARE(engine->NextReminderTime(), gate);
            return;
        }
        QCOMPARE(shown.size(), std::size_t(1));
        QCOMPARE(shown[0].params.ContactID, id);
        QCOMPARE(shown[0].params.TaskID, 0);
        QCOMPARE(shown[0].params.TaskTime, birthday);
        QCOMPARE(shown[0].params.TaskTitle, title);
        QCOMPARE(shown[0].caption, QStringLiteral("Holidays"));  // the holidays' caption
        // Shown once a run.
        clock->advanceMs(60000);
        engine->RunTickPass();
        QCOMPARE(shown.size(), std::size_t(1));
        QCOMPARE(toDoRows(), std::int64_t{0});
    }

    // "Done": nothing more for this birthday, also after a restart; the
    // next year's comes. "Postpone": again after the amount, counted from
    // the answer; past the birthday's end nothing more. No row is written.
    void answers_data() {
        QTest::addColumn<bool>("postpone");
        QTest::addColumn<int>("hours");
        QTest::addColumn<DateTime>("again");  // when it is shown again this year; 0: not
        QTest::newRow("done") << false << 0 << 0.0;
        QTest::newRow("postponed by 2 hours") << true << 2 << at(2027, 5, 9, 12);
        QTest::newRow("postponed past the birthday's end") << true << 40 << 0.0;
    }
    void answers() {
        QFETCH(bool, postpone);
        QFETCH(int, hours);
        QFETCH(DateTime, again);
        ScopedFakeClock clock(at(2027, 5, 9, 10));
        const std::int64_t id = addContact(QStringLiteral("Ann"), QStringLiteral("Smith"), at(1990, 5, 10));
        engine->InitReminders();
        QCOMPARE(shown.size(), std::size_t(1));
        QSignalSpy answered(engine.get(), &ReminderEngine::birthdayAnswersChanged);
        engine->AnswerReminder(0, id, shown[0].params.TaskTime, postpone, hours, puHours);
        QCOMPARE(answered.size(), 1);
        QCOMPARE(toDoRows(), std::int64_t{0});
        const QString kept = engine->birthdayAnswers();
        QVERIFY(!kept.isEmpty());

        // The program starts again with the answers it kept.
        shown.clear();
        start(kept);
        clock->setNow(at(2027, 5, 9, 11, 59));
        engine->InitReminders();
        QCOMPARE(shown.size(), std::size_t(0));
        // Through the rest of the birthday, minute by minute passes.
        for (DateTime t = at(2027, 5, 9, 12); t < at(2027, 5, 11); t += 1.0 / 24) {
            clock->setNow(t);
            engine->RunTickPass();
        }
        if (again == 0.0) {
            QCOMPARE(shown.size(), std::size_t(0));
        } else {
            QCOMPARE(shown.size(), std::size_t(1));
            QCOMPARE(shown[0].params.TaskTime, at(2027, 5, 10));
        }
        // Next year's birthday is reminded as usual.
        shown.clear();
        clock->setNow(at(2028, 5, 9, 0, 1));
        engine->RunTickPass();
        QCOMPARE(shown.size(), std::size_t(1));
        QCOMPARE(shown[0].params.TaskTime, at(2028, 5, 10));
        QCOMPARE(toDoRows(), std::int64_t{0});
    }

    // A birthday changed to fall within its window opens the gate at once
    // (without waiting for a pass), and the next tick reminds of it; a
    // deleted one is no longer waited for.
    void changedAndDeletedBirthdaysAreFollowedAtOnce() {
        ScopedFakeClock clock(at(2027, 5, 9, 10));
        const std::int64_t ann = addContact(QStringLiteral("Ann"), QStringLiteral("Smith"), at(1990, 5, 20));
        const std::int64_t bob = addContact(QStringLiteral("Bob"), QStringLiteral("Stone"), at(1980, 6, 1));
        engine->InitReminders();
        QCOMPARE(shown.size(), std::size_t(0));
        QCOMPARE(engine->NextReminderTime(), at(2027, 5, 19));

        // Ann's birthday is tomorrow after all.
        ContactRow a = *dm->contacts().person(ann);
        a.Birthday = at(1990, 5, 10);
        dm->contacts().updateContact(ann, a);
        QVERIFY(engine->ReminderPassDue() || engine->NextReminderTime() <= at(2027, 5, 9, 10));
        clock->advanceMs(1000);
        QVERIFY(engine->runTickPassIfDue());
        QCOMPARE(shown.size(), std::size_t(1));
        QCOMPARE(shown[0].params.ContactID, ann);
        QCOMPARE(engine->NextReminderTime(), at(2027, 5, 31));  // Bob's window

        // Bob is deleted: his window is no longer waited for.
        dm->contacts().removeContact(bob);
        QVERIFY(engine->NextReminderTime() != at(2027, 5, 31));
        clock->setNow(at(2027, 5, 31, 9));
        engine->RunTickPass();
        QCOMPARE(shown.size(), std::size_t(1));
    }

    // A new advance (the setting changed) moves the gate at once.
    void aNewAdvanceMovesTheGate() {
        ScopedFakeClock clock(at(2027, 5, 9, 10));
        addContact(QStringLiteral("Ann"), QStringLiteral("Smith"), at(1990, 5, 20));
        engine->InitReminders();
        QCOMPARE(engine->NextReminderTime(), at(2027, 5, 19));
        advance = 0;
        engine->birthdaysChanged();
        QCOMPARE(engine->NextReminderTime(), 0.0);  // nothing ahead
        advance = 15;
        engine->birthdaysChanged();
        QCOMPARE(engine->NextReminderTime(), at(2027, 5, 9, 10));  // due now
        clock->advanceMs(1000);
        QVERIFY(engine->runTickPassIfDue());
        QCOMPARE(shown.size(), std::size_t(1));
    }

    // Answers kept in an unreadable form are skipped, the rest read.
    void keptAnswersReadBack() {
        ScopedFakeClock clock(at(2027, 5, 9, 10));
        const std::int64_t id = addContact(QStringLiteral("Ann"), QStringLiteral("Smith"), at(1990, 5, 10));
        start(QStringLiteral("x:y:z;%1:%2:0;;7:nan:0;8:46000").arg(id).arg(at(2027, 5, 10), 0, 'g', 17));
        engine->InitReminders();
        QCOMPARE(shown.size(), std::size_t(0));  // done, as kept
        QCOMPARE(engine->NextReminderTime(), at(2028, 5, 9));
    }
};

QTEST_MAIN(TestBirthdayReminders)
#include "tst_birthday_reminders.moc"
