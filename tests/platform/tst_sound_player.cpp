// The external sound player: the first player of its list found on PATH
// is started detached with the file; without a player or a file nothing is
// started and play() says so.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/sound_player.h"

using namespace ostrel;

class TestSoundPlayer : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QByteArray oldPath_;

    // A stand-in player on PATH that writes its arguments to <name>.args.
    void makePlayer(const QString& name) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\necho \"$@\" > '" + dir_.filePath(name + QStringLiteral(".args")) + "'\n").toUtf8());
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        oldPath_ = qgetenv("PATH");
        qputenv("PATH", dir_.path().toUtf8());
        QFile sound(dir_.filePath(QStringLiteral("chime.wav")));
        QVERIFY(sound.open(QIODevice::WriteOnly));
        sound.write("RIFF");
    }
    void cleanupTestCase() { qputenv("PATH", oldPath_); }

    void theFirstPlayerFoundPlays() {
        makePlayer(QStringLiteral("second"));
        makePlayer(QStringLiteral("third"));
        ExternalSoundPlayer player({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")});
        QCOMPARE(player.findPlayer(), dir_.filePath(QStringLiteral("second")));
        QVERIFY(player.play(dir_.filePath(QStringLiteral("chime.wav"))));
        const auto written = [&] {
            QFile args(dir_.filePath(QStringLiteral("second.args")));
            return args.open(QIODevice::ReadOnly) ? args.readAll().trimmed() : QByteArray();
        };
        QTRY_COMPARE(written(), dir_.filePath(QStringLiteral("chime.wav")).toUtf8());
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("third.args"))));
    }

    void nothingPlaysWithoutAPlayerOrAFile() {
        ExternalSoundPlayer none({QStringLiteral("no-such-player")});
        QVERIFY(none.findPlayer().isEmpty());
        QVERIFY(!none.play(dir_.filePath(QStringLiteral("chime.wav"))));
        QVERIFY(!none.play(dir_.filePath(QStringLiteral("chime.wav"))));  // logged once, still false
        makePlayer(QStringLiteral("fourth"));
        ExternalSoundPlayer player({QStringLiteral("fourth")});
        QVERIFY(!player.play(dir_.filePath(QStringLiteral("missing.wav"))));
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("fourth.args"))));
    }

    void theDefaultPlayersInTheirOrder() {
        QCOMPARE(ExternalSoundPlayer::defaultPlayers(),
                 (QStringList{QStringLiteral("pw-play"), QStringLiteral("paplay"), QStringLiteral("aplay")}));
    }
};

QTEST_MAIN(TestSoundPlayer)
#include "tst_sound_player.moc"
