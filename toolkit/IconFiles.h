// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QSize>
#include <QString>
#include <utility>
#include <vector>

// An icon made of image files, one per size, that reads them only when its pixels are first
// needed. Its sizes are known at once, so a window carries it from its construction. Asked for
// pixels before the message loop runs (the system asks when a window is first shown), it gives
// none yet and hands them to every top-level window once the loop runs: reading the files does
// not delay the first window, and its icon follows within the loop's first round.
QIcon iconFromFiles(std::vector<std::pair<QString, QSize>> files);
