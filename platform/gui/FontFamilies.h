// Which installed fonts text is drawn with.
#pragma once

#include <string>
#include <vector>

// A face that layouts, forms and stored settings may name, and the installed
// face drawing takes in its place. Texts were fitted to the named face's
// advance widths, so its stand-in has the same ones where a free face has
// them (Latin faces made to those widths; Chinese faces whose ASCII is half
// an em wide and whose ideographs a whole one), and else the closest found.
struct TFontSubstitute {
    const char* Name;       // as stored: "Arial", "宋体"
    const char* Family;     // the installed face drawing takes for it
    bool SameWidths;        // false: no free face has them; the closest one
};

// The one table of substitutions: the screen, the preview, printing and
// every export take their faces from it (through FontFamiliesOf and the
// fonts the canvases make).
const std::vector<TFontSubstitute>& FontSubstitutes();

// Where characters a substitute lacks are drawn from: Chinese text in a
// Latin face is drawn, as on the systems the layouts come from, with the
// Chinese face of half-width ASCII.
constexpr const char* ChineseFallbackFamily = "Noto Sans Mono CJK SC";

// The installed font families text in a font of this name is drawn with:
// the one drawing takes first, then those it looks in for characters the
// first lacks (Chinese ones among them). A document that embeds its fonts
// takes these, so its text measures as drawing measures it.
std::vector<std::string> FontFamiliesOf(const std::string& name);
