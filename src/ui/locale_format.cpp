#include "ui/locale_format.h"

#include <QLocale>

#include <cmath>

namespace ostrel {

// Written out rather than as regular expressions: the clock asks for these
// formats at start, and a regular expression there costs its compiler's
// code and memory for the whole run.

namespace {
// The blanks a pattern's \s stands for: ASCII ones only (a no-break space
// between a time and its zone name stays).
bool isBlank(QChar c) { return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r')); }
}  // namespace

QString withoutTimeZone(const QString& format) {
    // Every "t" run, with a bracket either side and the spaces around it.
    QString out;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype k = i;
        while (k < n && isBlank(format[k])) ++k;
        if (k < n && format[k] == QLatin1Char('(')) ++k;
        if (k < n && format[k] == QLatin1Char('t')) {
            while (k < n && format[k] == QLatin1Char('t')) ++k;
            if (k < n && format[k] == QLatin1Char(')')) ++k;
            while (k < n && isBlank(format[k])) ++k;
            i = k;
            continue;
        }
        out += format[i++];
    }
    return out;
}

QString withoutSeconds(const QString& format) {
    // Every "s" run with what separates it from the field before (anything
    // but a letter or a quote) and the fraction after it (".zzz").
    const auto letterOrQuote = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               c == QLatin1Char('\'');
    };
    QString out;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype k = i;
        while (k < n && !letterOrQuote(format[k])) ++k;
        if (k < n && format[k] == QLatin1Char('s')) {
            while (k < n && format[k] == QLatin1Char('s')) ++k;
            if (k + 1 < n && format[k] == QLatin1Char('.') && format[k + 1] == QLatin1Char('z')) {
                ++k;
                while (k < n && format[k] == QLatin1Char('z')) ++k;
            }
            i = k;
            continue;
        }
        out += format[i++];
    }
    return out;
}

QString longTimeFormat() {
    // Asked every second by the clock and for every drawn cell of a list: the
    // cleaned-up format is kept until the locale's own format changes.
    static QString raw;
    static QString cleaned;
    const QString f = QLocale::system().timeFormat(QLocale::LongFormat);
    if (f != raw || cleaned.isEmpty()) {
        // Drop time-zone names ("t", "tt", "ttt", "tttt") and what separates them.
        QString c = withoutTimeZone(f);
        if (!c.contains(QLatin1Char('s'))) c = QStringLiteral("HH:mm:ss");
        raw = f;
        cleaned = c.trimmed();
    }
    return cleaned;
}

QString shortTimeFormat() {
    static QString raw;
    static QString cleaned;
    const QString f = QLocale::system().timeFormat(QLocale::ShortFormat);
    if (f != raw || cleaned.isEmpty()) {
        // Times of the short form are to the minute: seconds (and what
        // separates them) go too, as in the C locale's "HH:mm:ss".
        QString c = withoutSeconds(withoutTimeZone(f));
        if (!c.contains(QLatin1Char('m'))) c = QStringLiteral("HH:mm");
        raw = f;
        cleaned = c.trimmed();
    }
    return cleaned;
}

QString longDateFormat() { return QLocale::system().dateFormat(QLocale::LongFormat); }

QString shortDateFormat() { return QLocale::system().dateFormat(QLocale::ShortFormat); }

QDateTime toQDateTime(DateTime dt) {
    const CivilDateTime c = decodeDateTime(dt);
    return QDateTime(QDate(c.date.year, c.date.month, c.date.day),
                     QTime(c.time.hour, c.time.minute, c.time.second, c.time.msec));
}

DateTime fromQDateTime(const QDateTime& dt) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    return encodeDateTime({{d.year(), d.month(), d.day()}, {t.hour(), t.minute(), t.second(), t.msec()}});
}

QString formatLongTime(DateTime dt) { return QLocale::system().toString(toQDateTime(dt).time(), longTimeFormat()); }

QString formatShortTime(double timeOfDay) {
    const long long minutes = std::llround(timeOfDay * 1440.0);
    const QTime t(static_cast<int>(minutes / 60 % 24), static_cast<int>(minutes % 60));
    return QLocale::system().toString(t, shortTimeFormat());
}

QString formatShortDateTime(DateTime dt) {
    const QDateTime q = toQDateTime(dt);
    return QLocale::system().toString(q.date(), shortDateFormat()) + QLatin1Char(' ') +
           QLocale::system().toString(q.time(), longTimeFormat());
}

QString formatLongDateTime(DateTime dt) {
    const QDateTime q = toQDateTime(dt);
    return QLocale::system().toString(q.date(), longDateFormat()) + QLatin1Char(' ') +
           QLocale::system().toString(q.time(), longTimeFormat());
}

}  // namespace ostrel
