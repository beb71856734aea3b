// A window walked by the keyboard alone, as a fast typist goes through it:
// Tab and Shift+Tab through every field, each label's accelerator, the
// page control's Ctrl+Tab. What the walk found comes back as faults a test
// prints, each naming the control by its name or by the label beside it.
#pragma once

#include "Forms.h"

#include <string>
#include <vector>

namespace GuiTest {

// The fields of a form the keyboard must reach now: every enabled windowed
// control shown that takes input (edits, lists, check boxes, buttons, grids,
// a radio group as one field, the tabs of a page control), but not the
// panels, group boxes and bars that only hold others, nor what lies inside
// a field (an editor's inner edit, a grid's editor).
std::vector<TWinControl*> KeyboardFields(TCustomForm* f);
// The field a focused control belongs to (itself, or the field holding it).
TWinControl* FieldOf(TCustomForm* f, TWinControl* focused);
// The field with the focus now, nil when none has it.
TWinControl* FocusedField(TCustomForm* f);
// A control as a person finds it on the form: its name, else the caption
// of the label left of it, else its caption; with its class.
std::string Describe(TCustomForm* f, TWinControl* c);

struct TTabWalk {
    std::vector<TWinControl*> Visited;   // from the focused field, in the order Tab reached them
    std::vector<std::string> Faults;     // empty when the walk was sound
    std::string Order() const;           // the walk, for messages
};

// From the field with the focus, presses Tab until the focus comes back to
// it: the walk sticks when Tab (and, in a grid whose Tab moves between its
// cells, Ctrl+Tab) leaves the focus where it was; every field must be met
// once; a step must not go against the reading order (to a row above that
// is no new column to the right, or to the left within a row); Shift+Tab
// must then walk the same fields backwards. Labels are the describer's
// (Describe) with f.
TTabWalk WalkTabs(TCustomForm* f, int limit = 200);

// Presses each shown label's accelerator (Alt and its letter) from another
// field: the focus must land in the label's FocusControl; a label with an
// accelerator and no field to take the keyboard to is a fault too.
std::vector<std::string> CheckLabelAccelerators(TCustomForm* f);

// All of the above for the window shown now, on every page of its page
// controls (turned to by Ctrl+Tab), and, for a modal one, Esc
// from its first field doing what its cancel button says. With
// readingOrder false the order of the walk is not judged (a window whose
// order is meant to differ).
std::vector<std::string> KeyboardFaults(TCustomForm* f, bool readingOrder = true);

// The faults as lines, for a test's message.
std::string Lines(const std::vector<std::string>& faults);

} // namespace GuiTest
