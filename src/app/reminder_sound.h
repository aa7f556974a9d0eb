#pragma once
// The reminder's chime: while Sound ([Reminders], ui/reminder_settings.h) is
// on, each reminder shown (in its own window or in the list window) plays
// the chime shipped with the program (reminderSoundPath()) through
// soundPlayer() (platform/sound_player.h). Reminders shown within the
// chime's length of the last chime (a pass that finds many due) share it:
// one chime, never a pile of players started at once.

#include <QString>

#include <cstdint>
#include <optional>

namespace ostrel {

class ReminderSound {
public:
    // How long a chime lasts (ms): the reminders shown meanwhile add none.
    static constexpr std::uint64_t kChimeMs = 1000;

    explicit ReminderSound(QString file);

    // A reminder was shown: plays the chime when Sound is on and none was
    // started within kChimeMs. True when it was started.
    bool reminderShown();

private:
    QString file_;
    std::optional<std::uint64_t> lastMs_;
};

}  // namespace ostrel
