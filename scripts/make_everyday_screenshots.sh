#!/usr/bin/env bash
# Pictures of the everyday windows as a user sees them, taken from the real
# program under Xvfb: the reminder list (more reminders due than windows,
# a birthday among them), the settings' General page, Quick task, Find and
# the day panel with its marks and a birthday; in English and Russian, with
# openbox or without a window manager.
#
#   scripts/make_everyday_screenshots.sh OUT_DIR [BUILD_DIR] [openbox|none]
#
# Needs Xvfb, xdotool, ImageMagick (import), sqlite3 and (for openbox)
# openbox. Works on a private copy of the program's folder.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(mkdir -p "$1" && cd "$1" && pwd)"
build="$(cd "${2:-$here/build}" && pwd)"
wm="${3:-openbox}"
bin="$build/bin"
[ -x "$bin/ostrel-organizer" ] || { echo "build the program first: $bin/ostrel-organizer" >&2; exit 1; }

work="$(mktemp -d)"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
app_pid=""
wm_pid=""
cleanup() {
    local pid
    for pid in $app_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY="$display"
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" OSTREL_DIALOGS=stderr
sleep 1
if [ "$wm" = openbox ]; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    sleep 1
fi

wait_for() {
    for _ in $(seq 1 50); do
        if "$@"; then return 0; fi
        sleep 0.2
    done
    return 1
}
window_named() {
    local w
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        # shellcheck disable=SC2053
        if [[ "$(xdotool getwindowname "$w" 2>/dev/null)" == $1 ]]; then
            echo "$w"
            return 0
        fi
    done
}
has_window() { [ -n "$(window_named "$1")" ]; }
shot() {  # title, file
    wait_for has_window "$1" || {
        echo "no window \"$1\"" >&2
        for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do xdotool getwindowname "$w"; done >&2
        return 1
    }
    local id
    id="$(window_named "$1")"
    sleep 1
    import -window "$id" "$2"
    echo "  $2"
}
menu() {
    local clock
    clock="$(window_named 'Ostrel Organizer')"
    xdotool mousemove --window "$clock" 20 10 click 3
    sleep 0.5
    xdotool key --delay 120 "$@"
    sleep 0.2
    xdotool mousemove 1270 1000
}
key_in() {
    local id
    id="$(window_named "$1")"
    if [ -n "$id" ]; then
        xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus "$id" 2>/dev/null || true
        xdotool key --window "$id" "$2" || true
    fi
    sleep 0.4
}
daytime() { sqlite3 :memory: "SELECT julianday('now','localtime','$1 minutes') - 2415018.5;"; }
day_of() { sqlite3 :memory: "SELECT julianday(date('$1','localtime')) - 2415018.5;"; }

take() {  # language
    local lang="$1"
    local dir="$work/$lang"
    mkdir -p "$dir"
    cp "$bin/ostrel-organizer" "$dir/"
    cp -r "$bin/skins" "$bin/Languages" "$bin/Images" "$bin/Sounds" "$dir/"
    cp "$bin/Tamo.qdb" "$dir/"
    printf '[General]\nProgramView=3\nLanguage=%s\n[Clock]\nTop=40\nLeft=40\nFontName=DejaVu Sans\nFontSize=14\n[Reminders]\nNotify=0\nSound=1\nBirthdayDays=3\n' \
        "$lang" >"$dir/ostrel-organizer.ini"
    local t_list t_settings t_quick t_find task anna boris line query
    if [ "$lang" = Russian ]; then
        t_list="Ещё напоминания" t_settings="Настройки" t_quick="Быстрая задача" t_find="Поиск"
        task="Задача" anna="Анна" boris="Борис" line="позвонить Анне завтра в 10" query="Анн"
    else
        t_list="More reminders" t_settings="Settings" t_quick="Quick task" t_find="Find"
        task="Task" anna="Anna" boris="Boris" line="call Anna tomorrow at 10" query="Ann"
    fi
    local i values="" t tomorrow
    # More reminders due than windows: the rest go to the list.
    for i in $(seq 1 24); do
        t="$(daytime $((-30 + i)))"
        values+="${values:+,}(0, $t, $t, '$task $i', '', 0, 0, 1, 3)"
    done
    tomorrow="$(sqlite3 :memory: "SELECT date('now','localtime','+1 day','-30 years');")"
    sqlite3 "$dir/Tamo.qdb" <<SQL
DELETE FROM ToDo;
DELETE FROM AddressBook;
INSERT INTO ToDo (MesType, FirstDT, ShowDT, Title, Comment, PeriodInt, PeriodType, ElapseInt, ElapseType) VALUES $values;
INSERT INTO ToDo (MesType, Title, ShowDT, ElapseInt) VALUES (1, 'Plan', $(daytime 60), 2);
INSERT INTO AddressBook (FirstName, LastName, Birthday) VALUES ('$anna', 'S.', $(day_of "$tomorrow")),
       ('$boris', 'M.', $(day_of "$(sqlite3 :memory: "SELECT date('now','localtime','-41 years');")"));
SQL
    local locale=en_US.UTF-8
    [ "$lang" = Russian ] && locale=ru_RU.UTF-8
    LC_TIME="$locale" "$dir/ostrel-organizer" 2>"$work/$lang.stderr" &
    app_pid=$!
    wait_for has_window 'Ostrel Organizer' || { echo "the clock did not show" >&2; cat "$work/$lang.stderr" >&2; exit 1; }
    echo "$lang ($wm):"
    shot "$t_list" "$out/reminder-list-$lang-$wm.png" || true
    # The day panel: the pointer rests on the clock. Its title is the date.
    xdotool mousemove --window "$(window_named 'Ostrel Organizer')" 30 12
    shot '*20[0-9][0-9]*' "$out/day-panel-$lang-$wm.png" || true
    xdotool mousemove 1270 1000
    sleep 2.5
    # Create > Quick task...
    menu Down Right Down Return
    if wait_for has_window "$t_quick"; then
        xdotool type --delay 30 "$line"
        shot "$t_quick" "$out/quick-task-$lang-$wm.png" || true
        key_in "$t_quick" Escape
    fi
    # Ctrl+F in the clock opens Find.
    xdotool mousemove --window "$(window_named 'Ostrel Organizer')" 20 10 click 1 key ctrl+f
    xdotool mousemove 1270 1000
    if wait_for has_window "$t_find"; then
        xdotool type --delay 30 "$query"
        shot "$t_find" "$out/find-$lang-$wm.png" || true
        key_in "$t_find" Escape
    fi
    # Settings (the General page first)
    menu Down Down Down Down Down Down Return
    shot "$t_settings" "$out/settings-general-$lang-$wm.png" || true
    key_in "$t_settings" Escape
    import -window root "$out/screen-$lang-$wm.png"
    kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

take English
take Russian
