#include "app/reminder_sound.h"

#include <utility>

#include "core/time/clock_service.h"
#include "platform/sound_player.h"
#include "ui/reminder_settings.h"

namespace ostrel {

ReminderSound::ReminderSound(QString file) : file_(std::move(file)) {}

bool ReminderSound::reminderShown() {
    if (!reminderSoundOn()) return false;
    const std::uint64_t nowMs = clock().msSinceBoot();
    // A boot clock that went back (another machine's state restored) does
    // not silence the chime.
    if (lastMs_ && nowMs >= *lastMs_ && nowMs - *lastMs_ < kChimeMs) return false;
    lastMs_ = nowMs;
    return soundPlayer().play(file_);
}

}  // namespace ostrel
