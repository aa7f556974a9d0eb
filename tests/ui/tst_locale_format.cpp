// The time formats the clock and the lists show lose their time-zone names
// and, in the short form, their seconds: the hand-written cleaning removes
// exactly what the patterns below describe, for the formats locales use and
// for odd ones.

#include <QtTest>

#include <QRegularExpression>

#include "ui/locale_format.h"

using namespace ostrel;

class TestLocaleFormat : public QObject {
    Q_OBJECT

private slots:
    void cleaningRemovesWhatThePatternsDescribe_data() {
        QTest::addColumn<QString>("format");
        for (const char* f :
             {"HH:mm:ss", "h:mm:ss AP", "HH:mm:ss t", "h:mm:ss AP tttt", "HH.mm.ss (t)", "t HH:mm:ss", "(tt)HH:mm",
              "HH:mm:ss.zzz", "HH:mm:ss.z t", "hh 'h' mm 'min' ss 's'", "H:mm:ss", "HH' h 'mm' min 'ss' s'", "ss",
              "s", "HH:mm:s.", "mm:ss:ss", "  t  ", "(t", "t)", "\u00a0t\u00a0HH:mm:ss", "HH:mm:ss\u202fAP", "",
              "H 'uur' mm 'min' ss 'sec' (tttt)", "a.m.HH:mm", "HH:mm::ss", "HH:mm -ss.", "HH:mm'ss'"})
            QTest::newRow(f) << QString::fromUtf8(f);
    }
    void cleaningRemovesWhatThePatternsDescribe() {
        QFETCH(QString, format);
        const QRegularExpression zone(QStringLiteral("\\s*\\(?t+\\)?\\s*"));
        const QRegularExpression seconds(QStringLiteral("[^a-zA-Z']*s+(\\.z+)?"));
        QString expectedZone = format;
        expectedZone.remove(zone);
        QCOMPARE(withoutTimeZone(format), expectedZone);
        QString expectedSeconds = format;
        expectedSeconds.remove(seconds);
        QCOMPARE(withoutSeconds(format), expectedSeconds);
    }

    void theUsualFormats() {
        QCOMPARE(withoutSeconds(withoutTimeZone(QStringLiteral("HH:mm:ss t"))), QStringLiteral("HH:mm"));
        QCOMPARE(withoutSeconds(withoutTimeZone(QStringLiteral("h:mm:ss AP tttt"))), QStringLiteral("h:mm AP"));
        QCOMPARE(withoutTimeZone(QStringLiteral("HH.mm.ss (t)")), QStringLiteral("HH.mm.ss"));
    }
};

QTEST_APPLESS_MAIN(TestLocaleFormat)
#include "tst_locale_format.moc"
