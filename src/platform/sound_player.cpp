#include "platform/sound_player.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

namespace ostrel {

Q_LOGGING_CATEGORY(lcSound, "ostrel.sound", QtInfoMsg)

namespace {
SoundPlayer* g_player = nullptr;
}  // namespace

ExternalSoundPlayer::ExternalSoundPlayer(QStringList players) : players_(std::move(players)) {}

QStringList ExternalSoundPlayer::defaultPlayers() {
    return {QStringLiteral("pw-play"), QStringLiteral("paplay"), QStringLiteral("aplay")};
}

QString ExternalSoundPlayer::findPlayer() const {
    for (const QString& name : players_) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty()) return path;
    }
    return {};
}

bool ExternalSoundPlayer::play(const QString& file) {
    if (!QFileInfo(file).isFile()) {
        if (!missingLogged_) qCWarning(lcSound, "no sound file: %s", qUtf8Printable(file));
        missingLogged_ = true;
        return false;
    }
    // Looked for each time: a player installed while the program runs is
    // used from then on.
    const QString program = findPlayer();
    if (program.isEmpty()) {
        if (!missingLogged_)
            qCInfo(lcSound, "no sound player found (%s): reminders stay silent",
                   qUtf8Printable(players_.join(QStringLiteral(", "))));
        missingLogged_ = true;
        return false;
    }
    QProcess process;
    process.setProgram(program);
    // aplay: no progress lines; the others take the file alone.
    QStringList arguments;
    if (QFileInfo(program).fileName() == QStringLiteral("aplay")) arguments << QStringLiteral("-q");
    arguments << file;
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (process.startDetached()) return true;
    qCWarning(lcSound, "could not start %s", qUtf8Printable(program));
    return false;
}

SoundPlayer& soundPlayer() {
    if (g_player) return *g_player;
    static ExternalSoundPlayer external;
    return external;
}

void setSoundPlayer(SoundPlayer* player) { g_player = player; }

}  // namespace ostrel
