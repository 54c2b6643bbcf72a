// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes the toolkit's own controls known to assistive technology as what they are: a form is a
// window or a dialog, a status bar a status bar named by its text, a picture view a picture
// named by its accessible name, a panel a pane. The application object calls it once it is made,
// before any form; only the first call does anything.
void installToolkitAccessibility();
