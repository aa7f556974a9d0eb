// ostrel-sync as cron or a timer runs it: the one-line summary and the exit
// codes of --once, and a run interrupted (kill -9 while it sends or while it
// writes what it received, the disk full, the server gone), which leaves
// the database as it was before the open transaction and which the next run
// completes without a duplicate.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "fixture_db.h"
#include "radicale_server.h"

using ostrel::testing::RadicaleServer;
namespace fs = std::filesystem;

namespace {

struct Folder {
    ostrel::testing::TempDir dir{"ostrel sync process"};
    QString path = QString::fromStdString(dir.str());
    fs::path db = dir.path() / "Tamo.qdb";
    Folder(const QUrl& server, const QString& extra = {}) {
        ostrel::testing::createOrganizerDatabase(db);
        QFile ini(path + QStringLiteral("/ostrel-organizer.ini"));
        if (!ini.open(QIODevice::WriteOnly)) return;
        // The password comes from the environment of the test through the
        // command, never from a file.
        ini.write("[Sync]\nUrl=" + server.toString().toUtf8() + "\nUser=" + RadicaleServer::kUser +
                  "\nPasswordCommand=printf %s \"$OSTREL_SYNC_TEST_SECRET\"\n" + extra.toUtf8());
    }
    QString setting(const char* key) const {
        QFile f(path + QStringLiteral("/ostrel-organizer.ini"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(QByteArray(key) + '=')) return QString::fromUtf8(line.mid(qstrlen(key) + 1)).trimmed();
        return {};
    }
    std::int64_t count(const char* table) const {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QString::fromStdString(db.string()),
                                            QStringLiteral("SELECT Count(*) FROM %1").arg(QLatin1String(table))});
        p.waitForFinished(30000);
        return p.readAllStandardOutput().trimmed().toLongLong();
    }
    // The database as SQL text, without the status of the last run.
    QString dump(const QString& what = {}) const {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QString::fromStdString(db.string()), QStringLiteral(".dump %1").arg(what)});
        p.waitForFinished(30000);
        QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
        lines.removeIf([](const QString& l) { return l.contains(QLatin1String("SyncStatus")); });
        return lines.join(QLatin1Char('\n'));
    }
    std::int64_t value(const QString& sql) const {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QString::fromStdString(db.string()), sql});
        p.waitForFinished(30000);
        return p.readAllStandardOutput().trimmed().toLongLong();
    }
    QString integrity() const {
        QProcess p;
        p.start(QStringLiteral("sqlite3"),
                {QString::fromStdString(db.string()), QStringLiteral("PRAGMA integrity_check")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput().trimmed());
    }
};

struct Run {
    int code = -1;
    QString out, err;
};

void prepare(QProcess& p, const Folder& f, const QStringList& extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OSTREL_SYNC_TEST_SECRET"), RadicaleServer::password());
    p.setProcessEnvironment(env);
    p.setProgram(QStringLiteral(OSTREL_SYNC_EXE));
    p.setArguments(QStringList{QStringLiteral("--once"), QStringLiteral("--data-dir"), f.path} + extra);
}

Run once(const Folder& f, const QStringList& extra = {}) {
    QProcess p;
    prepare(p, f, extra);
    p.start();
    Run r;
    if (!p.waitForFinished(300000)) return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

const QString kNothing = QStringLiteral("sent 0, received 0, deleted 0, conflicts 0");

std::string manyTasks(int n, const char* prefix) {
    std::string sql = "BEGIN;";
    for (int i = 0; i < n; ++i)
        sql += "INSERT INTO ToDo (MesType, FirstDT, ShowDT, Title, ElapseInt, ElapseType) VALUES (0, " +
               std::to_string(46400 + i) + ".5, " + std::to_string(46400 + i) + ".5, '" + prefix + std::to_string(i) +
               "', 1, 2);";
    return sql + "COMMIT;";
}

// A small file system (tmpfs) mounted on a folder for the life of the
// object, which the test fills to leave a given room.
class SmallDisk {
public:
    // Mounts it on folder, keeping the files the folder holds. Returns why
    // it could not be done, or nothing.
    QString mountOn(const QString& folder, qint64 bytes) {
        if (::geteuid() != 0) return QStringLiteral("mounting a small file system needs root");
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            QFile f(folder + QLatin1Char('/') + name);
            if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("cannot read ") + name;
            files[name] = f.readAll();
        }
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            return QStringLiteral("a tmpfs cannot be mounted here: %1")
                .arg(QString::fromLocal8Bit(std::strerror(errno)));
        folder_ = folder;
        for (const auto& [name, data] : files) {
            QFile f(folder + QLatin1Char('/') + name);
            if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
                return QStringLiteral("cannot write ") + name;
        }
        return {};
    }
    ~SmallDisk() {
        if (!folder_.isEmpty()) ::umount2(folder_.toLocal8Bit().constData(), MNT_DETACH);
    }
    qint64 room() const {
        struct statvfs st {};
        if (::statvfs(folder_.toLocal8Bit().constData(), &st) != 0) return -1;
        return static_cast<qint64>(st.f_bavail) * static_cast<qint64>(st.f_frsize);
    }
    // Fills the file system until `left` bytes are free.
    bool fill(qint64 left) {
        QFile f(filler());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
        const QByteArray block(4096, 'x');
        while (room() > left)
            if (f.write(block) != block.size() || !f.flush()) return false;
        return true;
    }
    void clear() { QFile::remove(filler()); }

private:
    QString filler() const { return folder_ + QStringLiteral("/filler"); }
    QString folder_;
};

}  // namespace

class TestSyncProcess : public QObject {
    Q_OBJECT
    std::unique_ptr<RadicaleServer> server_;

private slots:
    void initTestCase() {
        if (!RadicaleServer::available()) QSKIP("radicale or htpasswd is not installed");
        server_ = std::make_unique<RadicaleServer>();
        QVERIFY(server_->start());
    }

    void onceSummaryAndExitCodes() {
        Folder f(server_->url());
        ostrel::testing::execSql(f.db, manyTasks(1, "Task "));
        Run r = once(f);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("sent 1, received 0, deleted 0, conflicts 0"));
        // Discovery filled in the collections.
        QVERIFY(!f.setting("Calendar").isEmpty());
        QVERIFY(!f.setting("AddressBook").isEmpty());
        QCOMPARE(once(f).out, kNothing);
        // The password never shows in what the helper prints.
        QVERIFY(!r.err.contains(RadicaleServer::password()));

        Folder wrong(server_->url(), QStringLiteral("Calendar=%1\n").arg(f.setting("Calendar")));
        QFile::remove(wrong.path + QStringLiteral("/ostrel-organizer.ini"));
        {
            QFile ini(wrong.path + QStringLiteral("/ostrel-organizer.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Sync]\nUrl=" + server_->url().toString().toUtf8() +
                      "\nUser=alice\nPasswordCommand=echo nope\n");
        }
        r = once(wrong);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("password")), qPrintable(r.err));

        Folder none(QUrl(QStringLiteral("https://")));
        r = once(none);
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QLatin1String("[Sync]")));

        r = once(f, {QStringLiteral("--discover")});
        QCOMPARE(r.code, 2);

        // Plain http is refused for a host that is not this computer.
        Folder remote(QUrl(QStringLiteral("http://example.org/dav/")));
        r = once(remote);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("https")), qPrintable(r.err));
    }

    // kill -9 while the run sends, and while another machine writes what it
    // received: the database is whole, and the next run completes the work
    // without sending or adding anything twice.
    void aKilledRunIsCompletedByTheNext() {
        // Enough for several batches each way (the server takes about a tenth
        // of a second per stored item).
        constexpr int kTasks = 250;
        Folder a(server_->url());
        ostrel::testing::execSql(a.db, manyTasks(kTasks, "Bulk "));
        QVERIFY(once(a).code == 0);  // discovery and collections
        // The run that is killed sends the rows of a second batch.
        ostrel::testing::execSql(a.db, manyTasks(kTasks, "More "));
        const QUrl cal(a.setting("Calendar"));
        // The collection may hold items of the tests before.
        const int all = server_->storedItems(cal) + kTasks;
        {
            QProcess p;
            prepare(p, a);
            p.start();
            QVERIFY(p.waitForStarted());
            while (server_->storedItems(cal) < all - kTasks + 120 && !p.waitForFinished(20)) {
            }
            QCOMPARE(p.state(), QProcess::Running);
            p.kill();
            p.waitForFinished();
        }
        QCOMPARE(a.integrity(), QStringLiteral("ok"));
        QCOMPARE(once(a).code, 0);
        QCOMPARE(server_->storedItems(cal), all);
        QCOMPARE(a.count("ToDo"), all);
        QCOMPARE(once(a).out, kNothing);

        // Another machine: killed while its transaction of received rows
        // is open (its journal exists).
        Folder b(server_->url(),
                 QStringLiteral("Calendar=%1\nAddressBook=%2\n").arg(a.setting("Calendar"), a.setting("AddressBook")));
        {
            QProcess p;
            prepare(p, b);
            p.start();
            QVERIFY(p.waitForStarted());
            const QString journal = QString::fromStdString(b.db.string()) + QStringLiteral("-journal");
            const QString wal = QString::fromStdString(b.db.string()) + QStringLiteral("-wal");
            while (!QFileInfo::exists(journal) && !QFileInfo::exists(wal) && !p.waitForFinished(5)) {
            }
            QCOMPARE(p.state(), QProcess::Running);
            p.kill();
            p.waitForFinished();
        }
        QCOMPARE(b.integrity(), QStringLiteral("ok"));
        const Run r = once(b);
        QCOMPARE(r.code, 0);
        QCOMPARE(b.count("ToDo"), all);
        QCOMPARE(once(b).out, kNothing);
        QCOMPARE(server_->storedItems(cal), all);
    }

    // The disk fills while the received items are written: the run fails
    // with a plain reason, the database is whole and exactly as before the
    // collection's transaction (the local change not yet sent included),
    // and the run after space is freed completes the work once.
    void aFullDiskLeavesTheDatabaseAsItWas() {
        RadicaleServer server;
        QVERIFY(server.start());
        Folder a(server.url());
        ostrel::testing::execSql(a.db, manyTasks(3, "Early "));
        QCOMPARE(once(a).code, 0);
        const QUrl cal(a.setting("Calendar"));
        Folder b(server.url(),
                 QStringLiteral("Calendar=%1\nAddressBook=%2\n").arg(a.setting("Calendar"), a.setting("AddressBook")));
        SmallDisk disk;
        if (const QString why = disk.mountOn(b.path, 4 * 1024 * 1024); !why.isEmpty()) QSKIP(qPrintable(why));
        ostrel::testing::execSql(b.db, manyTasks(2, "Local "));
        QCOMPARE(once(b).out, QStringLiteral("sent 2, received 3, deleted 0, conflicts 0"));
        QCOMPARE(once(a).code, 0);

        // New on the server, and a change here not yet sent.
        ostrel::testing::execSql(a.db, manyTasks(150, "Late "));
        QCOMPARE(once(a).code, 0);
        ostrel::testing::execSql(b.db, "UPDATE ToDo SET Title = 'Local 0 changed' WHERE Title = 'Local 0'");
        QCOMPARE(b.value(QStringLiteral("SELECT Count(*) FROM ToDo WHERE Title = 'Local 0 changed'")), 1);
        const QString before = b.dump();

        QVERIFY(disk.fill(32 * 1024));
        Run r = once(b);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("the disk is full")), qPrintable(r.err));
        QCOMPARE(b.integrity(), QStringLiteral("ok"));
        QCOMPARE(b.dump(), before);

        // Full to the last byte: a lock file that cannot be written is not
        // taken for another run.
        QVERIFY(disk.fill(0));
        r = once(b);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("lock file")) && r.err.contains(QLatin1String("disk full")),
                 qPrintable(r.err));
        QCOMPARE(b.dump(), before);

        disk.clear();
        r = once(b);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("sent 1, received 150, deleted 0, conflicts 0"));
        QCOMPARE(once(b).out, kNothing);
        QCOMPARE(b.count("ToDo"), 155);
        QCOMPARE(b.value(QStringLiteral("SELECT Count(DISTINCT Title) FROM ToDo")), 155);
        QCOMPARE(server.storedItems(cal), 155);
        QCOMPARE(once(a).out, QStringLiteral("sent 0, received 1, deleted 0, conflicts 0"));
        QCOMPARE(a.count("ToDo"), 155);
    }

    // The server gone while the run sends (as a network that drops): the
    // run fails, no local row is touched, the records kept are whole
    // batches, and the run after the server is back sends the rest once.
    void aServerGoneMidRunIsCompletedByTheNext() {
        RadicaleServer server;
        QVERIFY(server.start());
        Folder a(server.url());
        ostrel::testing::execSql(a.db, manyTasks(1, "First "));
        QCOMPARE(once(a).code, 0);
        const QUrl cal(a.setting("Calendar"));
        constexpr int kTasks = 250;
        ostrel::testing::execSql(a.db, manyTasks(kTasks, "Bulk "));
        const QString rows = a.dump(QStringLiteral("ToDo"));
        {
            QProcess p;
            prepare(p, a);
            p.start();
            QVERIFY(p.waitForStarted());
            while (server.storedItems(cal) < 1 + 150 && !p.waitForFinished(20)) {
            }
            QCOMPARE(p.state(), QProcess::Running);
            server.kill();
            QVERIFY(p.waitForFinished(120000));
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 1);
            const QString err = QString::fromUtf8(p.readAllStandardError());
            QVERIFY2(err.contains(QLatin1String("the server")), qPrintable(err));
        }
        QCOMPARE(a.integrity(), QStringLiteral("ok"));
        QCOMPARE(a.dump(QStringLiteral("ToDo")), rows);
        // Records are committed a hundred at a time.
        const std::int64_t records = a.value(QStringLiteral("SELECT Count(*) FROM SyncItem"));
        QCOMPARE((records - 1) % 100, 0);
        QVERIFY(records <= server.storedItems(cal));

        QVERIFY(server.start());
        QCOMPARE(once(a).code, 0);
        QCOMPARE(once(a).out, kNothing);
        QCOMPARE(server.storedItems(cal), 1 + kTasks);
        QCOMPARE(a.count("ToDo"), 1 + kTasks);
        Folder b(server.url(),
                 QStringLiteral("Calendar=%1\nAddressBook=%2\n").arg(a.setting("Calendar"), a.setting("AddressBook")));
        QCOMPARE(once(b).out, QStringLiteral("sent 0, received %1, deleted 0, conflicts 0").arg(1 + kTasks));
    }
};

QTEST_GUILESS_MAIN(TestSyncProcess)
#include "tst_sync_process.moc"
