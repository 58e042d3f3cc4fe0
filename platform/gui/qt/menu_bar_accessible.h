// How assistive technology meets an item of a menu bar that has no text, such as the one item of
// the main window's menu bar, which opens nothing: it is named for what it is, since a reader
// says nothing at all for an item without a name. Main thread only.
#pragma once

// Makes Qt's accessibility give every such item this interface. Idempotent.
void InstallMenuBarAccessibility();
