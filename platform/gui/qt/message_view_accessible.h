// How assistive technology reads a message view: as an editable-text role that is read-only,
// multi-line and holds selectable text, named by its accessible name. Offsets count from the
// oldest character held, a line break being one character. No call copies more of the text than
// it returns. Its last child is the status bar through which it announces new lines
// (view_announcement.h). Main thread only.
#pragma once

// Makes Qt's accessibility give every MessageView this interface. Idempotent.
void InstallMessageViewAccessibility();
