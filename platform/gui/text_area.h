// Changing and copying the text of a text area. Main thread only.
//
// The area holds at most 4,194,304 characters, a line break counting as one. An append that
// would pass that removes the oldest whole lines first, down to about 7/8 of the limit so that
// it happens seldom, and the newest text always shows. While the view is scrolled to the end
// it follows the new text; while the user has scrolled up to read, it keeps its place.
//
// A read-only area takes its keys from the view model's key table (view/view_model.h): the arrow
// keys, Home, End, Page Up and Page Down, with any of Shift and Ctrl, move the caret and select;
// Ctrl+A selects all and Ctrl+C copies; Ctrl+Tab and Ctrl+Shift+Tab move the focus on and back;
// every other key press and every typed character is swallowed, Tab included. A right-button
// press places the caret at the pointer unless text is selected, and the selection stays
// highlighted while the area has no focus. Text cannot be dragged out of it or dropped into it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gui/gadgets.h"
#include "platform/text.h"

constexpr int32_t kTextAreaLimit = 4'194'304;

// What assistive technology is told about an area beside its name: how the keyboard leaves it.
constexpr char16_t kTextAreaDescription[] = u"Ctrl+Tab moves to the buttons.";

// Appends text at the very end, then puts the caret at the new end with nothing selected.
// The text goes straight into the area's store, without a copy of its own, so a line may be
// appended piece by piece; the caret, the screen and assistive technology catch up once per
// pass of the event loop, and whatever reads the area sees every append in order.
// The text is ISO 8859-1, one byte a character: the way received lines go in.
void AddText(Gadget* textArea, std::string_view latin1);
// The same for 16-bit text; a character above U+00FF, which the area cannot hold, shows as '?'.
void AddText(Gadget* textArea, std::u16string_view text);
// Appends count lines, each as prefix, its characters and a line feed: line i is text from
// ends[i - 1] (0 for the first) to ends[i]. Neither prefix nor the lines may hold a line feed.
// The same as AddText of that text, without its being put together first.
void AddLines(Gadget* textArea, std::string_view prefix, std::string_view text,
              const uint32_t* ends, size_t count);

// Replaces length characters from position by text and puts the caret after it. Units 1
// counts characters, the only unit there is; any other does nothing. A negative length means
// up to the end; position and length are clipped to the text, and text to what the limit
// leaves; a character above U+00FF shows as '?'. Replacing from 0 with length -1 by empty text
// empties the area and puts the caret at its start.
void ReplaceText(Gadget* textArea, int32_t position, int32_t length, const Text& text,
                 int32_t units);

// Puts exactly the selected characters on the clipboard as plain text, line breaks as line
// feeds, and gives the area the keyboard focus. With nothing selected the clipboard keeps what
// it had.
void CopyTextSelection(Gadget* textArea);

// Returns the whole text of the area, line breaks as line feeds.
Text TextAreaText(Gadget* textArea);
