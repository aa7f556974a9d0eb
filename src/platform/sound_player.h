#pragma once
// Playing a short sound file without an audio library in the process: the
// file is handed to an external player found at run time (pw-play, paplay,
// aplay, the first found on PATH), started detached, so the program neither
// waits for it nor keeps it as a child. Without a player nothing is played
// and that is logged once. Tests install their own player (setSoundPlayer).

#include <QString>
#include <QStringList>

namespace ostrel {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing file and returns at once; false when nothing could be
    // started (no player, no file).
    virtual bool play(const QString& file) = 0;
};

class ExternalSoundPlayer final : public SoundPlayer {
public:
    // The players tried, in this order, by program name.
    explicit ExternalSoundPlayer(QStringList players = defaultPlayers());
    bool play(const QString& file) override;
    // pw-play, paplay, aplay.
    static QStringList defaultPlayers();
    // The first of the players found on PATH; empty when none.
    QString findPlayer() const;

private:
    QStringList players_;
    bool missingLogged_ = false;
};

// The player the program uses (an ExternalSoundPlayer unless replaced).
SoundPlayer& soundPlayer();
// Replaces it (tests); null restores the external one.
void setSoundPlayer(SoundPlayer* player);

}  // namespace ostrel
