// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GameFixture.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

namespace {
// Resident memory of this process in KiB, or -1 where /proc is not there.
long residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : -1;
}

std::vector<int> emptyCells() {
    std::vector<int> cells;
    for (int cell = 1; cell <= kCellCount; ++cell)
        if (Form1->cellView(cell)->Tag == cell::kEmpty)
            cells.push_back(cell);
    return cells;
}
} // namespace

class SoakTest : public QObject {
    Q_OBJECT
private slots:
    void thousandsOfMatchesKeepMemoryFlat();
};

void SoakTest::thousandsOfMatchesKeepMemoryFlat() {
    // Guards against anything a match, a prompt or a failed load leaves behind: after
    // thousands of matches through the real reactions memory must not have grown.
    GameFixture game;
    ScriptedDialogs dialogs;
    QRandomGenerator random(20261218);
    constexpr int kMatches = 3000;
    long afterWarmUp = -1;
    int wins = 0, draws = 0, failures = 0, newGames = 0;

    for (int match = 0; match < kMatches; ++match) {
        if (match == 100)
            afterWarmUp = residentKiB();
        QVERIFY(Form1->RzRadioGroup1->isEnabled());
        GameFixture::chooseSide(random.bounded(2));
        bool announced = false;
        while (!announced) {
            const std::vector<int> empty = emptyCells();
            QVERIFY(!empty.empty());
            const int roll = random.bounded(100);
            if (roll < 3) {
                Form1->Button4->click();
                ++newGames;
                break;
            }
            const bool failLoad = roll < 8;
            const QString picture =
                sideToMove == cell::kYellow ? QStringLiteral("003") : QStringLiteral("032");
            if (failLoad)
                game.removePicture(picture);
            if (roll < 12 && emptyCells().size() < kCellCount) {
                // A click on a taken cell shows the notice and changes nothing.
                for (int cell = 1; cell <= kCellCount; ++cell)
                    if (Form1->cellView(cell)->Tag != cell::kEmpty) {
                        GameFixture::click(cell);
                        break;
                    }
            }
            const size_t shownBefore = dialogs.shown.size();
            dialogs.answers = {QMessageBox::Yes};
            GameFixture::click(empty[random.bounded(static_cast<quint32>(empty.size()))]);
            if (failLoad) {
                game.writePicture(picture, tinyGif());
                ++failures;
                dialogs.answers.clear();
                continue;
            }
            for (size_t i = shownBefore; i < dialogs.shown.size(); ++i) {
                const QString& text = dialogs.shown[i].request.text;
                if (text == QStringLiteral("У нас есть победитель! Повторим?"))
                    ++wins, announced = true;
                else if (text == QStringLiteral("Ничья! Повторим?"))
                    ++draws, announced = true;
            }
            dialogs.answers.clear();
        }
        // Keep only the newest boxes: the record itself must not look like a leak.
        if (dialogs.shown.size() > 64)
            dialogs.shown.erase(dialogs.shown.begin(), dialogs.shown.end() - 16);
    }
    QVERIFY(!game.application().Terminated());
    QVERIFY(wins > 1000);
    QVERIFY(draws > 50);
    const long atEnd = residentKiB();
    std::printf("soak: %d matches (%d wins, %d draws, %d new games), %d failed loads; "
                "resident memory %ld KiB after 100 matches, %ld KiB after %d\n",
                kMatches, wins, draws, newGames, failures, afterWarmUp, atEnd, kMatches);
    if (afterWarmUp < 0)
        QSKIP("no /proc here to read the resident memory");
    // One lost kilobyte per match would show as 3 MB.
    QVERIFY2(atEnd - afterWarmUp < 1536, "resident memory grew over the matches");
}

QTEST_MAIN(SoakTest)
#include "tst_ui_flow_soak.moc"
