// SPDX-License-Identifier: GPL-3.0-or-later
#include "Rules.h"

#include <QTest>

// Checks how a board of nine cells is judged and how the turn passes between the sides.
// outcomeOf_data fills a table of boards with their expected outcomes, and Qt Test runs outcomeOf
// once for each row. The metatype declarations let both types travel through the table's columns.
Q_DECLARE_METATYPE(CellStates)
Q_DECLARE_METATYPE(Outcome)

namespace {
constexpr std::int32_t _ = cell::kEmpty;
constexpr std::int32_t Y = cell::kYellow;
constexpr std::int32_t R = cell::kRed;

// Lines number their cells from 1 while the array starts at 0, so line {4, 5, 6} fills indices 3,
// 4 and 5.
CellStates boardWith(std::int32_t side, const Line& line) {
    CellStates cells{};
    for (int cell : line)
        cells[static_cast<size_t>(cell - 1)] = side;
    return cells;
}

Outcome win(std::int32_t side, Line line) {
    return {Outcome::Kind::Win, side, line};
}
Outcome draw() {
    return {Outcome::Kind::Draw, cell::kEmpty, {}};
}
Outcome none() {
    return {Outcome::Kind::None, cell::kEmpty, {}};
}
} // namespace

class RulesTest : public QObject {
    Q_OBJECT
private slots:
    void outcomeOf_data();
    void outcomeOf();
    void moveAlternatesSides();
};

void RulesTest::outcomeOf_data() {
    QTest::addColumn<CellStates>("cells");
    QTest::addColumn<Outcome>("expected");

    const char* lineNames[] = {"top row",       "middle row",   "bottom row",      "left column",
                               "middle column", "right column", "diagonal from 1", "diagonal from 3"};
    // Names and lines are paired by index, so lineNames must keep the order and number of kLines.
    for (size_t i = 0; i < kLines.size(); ++i) {
        QTest::addRow("yellow %s", lineNames[i]) << boardWith(Y, kLines[i]) << win(Y, kLines[i]);
        QTest::addRow("red %s", lineNames[i]) << boardWith(R, kLines[i]) << win(R, kLines[i]);
    }

    // Two lines completed by one ninth move: the first line in test order wins.
    QTest::addRow("top row before left column") << CellStates{Y, Y, Y, Y, R, R, Y, R, R} << win(Y, {1, 2, 3});
    QTest::addRow("middle row before middle column")
        << CellStates{Y, R, Y, R, R, R, Y, R, Y} << win(R, {4, 5, 6});
    // Yellow's eight tests all run before red's, whatever the order of the lines.
    QTest::addRow("yellow tested before red") << CellStates{R, R, R, Y, Y, Y, _, _, _} << win(Y, {4, 5, 6});
    // Yellow holds 3, 5 and 7 as well; the diagonal from 1 is expected because it is tested
    // earlier.
    QTest::addRow("full board yellow diagonal") << CellStates{Y, R, Y, R, Y, R, Y, R, Y} << win(Y, {1, 5, 9});
    QTest::addRow("full board with a line is a win")
        << CellStates{Y, Y, Y, R, R, Y, R, Y, R} << win(Y, {1, 2, 3});
    QTest::addRow("full board without a line") << CellStates{Y, R, Y, Y, R, R, R, Y, Y} << draw();
    // The drawn board above with its last cell cleared; together with the cell 1 row, an empty
    // cell is looked for at both ends.
    QTest::addRow("only cell 9 empty") << CellStates{Y, R, Y, Y, R, R, R, Y, _} << none();
    QTest::addRow("empty board") << CellStates{} << none();
    QTest::addRow("only cell 1 empty") << CellStates{_, R, Y, Y, R, R, R, Y, Y} << none();
}

void RulesTest::outcomeOf() {
    QFETCH(CellStates, cells);
    QFETCH(Outcome, expected);
    // The leading :: is needed because the slot of the same name hides the tested function inside
    // the class.
    QCOMPARE(::outcomeOf(cells), expected);
}

void RulesTest::moveAlternatesSides() {
    // Guards against a move that places the wrong piece or forgets to switch the side.
    QCOMPARE(pieceOf(cell::kYellow), cell::kYellow);
    QCOMPARE(pieceOf(cell::kRed), cell::kRed);
    QCOMPARE(sideAfter(cell::kYellow), cell::kRed);
    QCOMPARE(sideAfter(cell::kRed), cell::kYellow);
}

QTEST_APPLESS_MAIN(RulesTest)
#include "tst_rules_outcome.moc"
