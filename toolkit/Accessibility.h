#pragma once

// Makes the toolkit's own controls known to assistive technology as what they are: a status bar
// is a status bar named by its text, a picture view a picture named by its accessible name.
// Every such control calls it when it is created; only the first call does anything.
void installToolkitAccessibility();
