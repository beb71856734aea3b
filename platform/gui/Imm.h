// Input methods: a control whose ImeMode switches the input method off
// (a number, an ID number, a telephone number) takes no composed text, and
// its widget tells the input method to offer plain Latin letters and digits.
// Choosing an input method by name has no counterpart on the desktop: the
// user's own choice stays in force.
#pragma once

#include "Controls.h"

// Whether the mode keeps the input method away from the control: disabled,
// closed, and the two alphanumeric modes.
bool ImeModeSwitchesOff(TImeMode mode);
// Applies the control's ImeMode to its window, when it has one.
void ApplyImeMode(TWinControl* control);
// Whether the control's window takes composed text now, as the window system
// is told when it asks (for the layer and tests).
bool ImeEnabledFor(TWinControl* control);
